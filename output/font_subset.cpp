/*
 * Builds a smaller TrueType file from a loaded face by keeping the outlines of the wanted glyphs
 * and emptying the rest. SubsetFont checks the source tables, follows composite glyphs to find
 * every part they need, then writes new glyf and loca tables and patches head to match. Glyph
 * numbers do not change, so hmtx, maxp and the component indices inside composites are copied as
 * they are. The tables are gathered first because the directory ahead of them needs their count,
 * sizes and checksums.
 */
#include "output/font_subset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace wireplot::output {

namespace {

// Font files are big-endian. A read past the end gives 0 instead of touching memory outside the
// table.
unsigned Read16(const std::string& B, std::size_t At) {
    if (At + 2 > B.size()) return 0;
    return unsigned(static_cast<unsigned char>(B[At])) << 8 | static_cast<unsigned char>(B[At + 1]);
}

std::uint32_t Read32(const std::string& B, std::size_t At) {
    return std::uint32_t(Read16(B, At)) << 16 | Read16(B, At + 2);
}

void Put16(std::string& B, unsigned V) {
    B += static_cast<char>((V >> 8) & 0xFF);
    B += static_cast<char>(V & 0xFF);
}

void Put32(std::string& B, std::uint32_t V) {
    Put16(B, V >> 16);
    Put16(B, V & 0xFFFF);
}

// Adds the table up as big-endian 32-bit words, wrapping on overflow, with a short last word
// filled by zeros: bytes 00 00 00 01 02 give 1 + 0x02000000 = 0x02000001.
std::uint32_t CheckSum(const std::string& Table) {
    std::uint32_t Sum = 0;
    for (std::size_t At = 0; At < Table.size(); At += 4) {
        std::uint32_t Word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            Word = Word << 8 |
                   (At + k < Table.size() ? static_cast<unsigned char>(Table[At + k]) : 0u);
        Sum += Word;
    }
    return Sum;
}

// Composite glyphs' flags.
constexpr unsigned ArgsAreWords = 0x0001, HaveScale = 0x0008, MoreComponents = 0x0020,
                   HaveXYScale = 0x0040, HaveTwoByTwo = 0x0080;

} // namespace

std::string SubsetFont(const TFont& Font, const std::vector<bool>& Used) {
    const std::string Head = Font.Table("head"), Loca = Font.Table("loca"),
                      Glyf = Font.Table("glyf"), Maxp = Font.Table("maxp");
    if (Head.size() < 54 || Glyf.empty() || Loca.empty() || Maxp.size() < 6) return {};
    const unsigned Glyphs = Read16(Maxp, 4);
    const bool LongOffsets = Read16(Head, 50) == 1;
    // One entry more than there are glyphs, since a glyph ends where the next one starts.
    if (Loca.size() < (std::size_t(Glyphs) + 1) * (LongOffsets ? 4 : 2)) return {};
    const auto Offset = [&](unsigned g) -> std::size_t {
        // Short entries hold half the byte offset: 100 means byte 200.
        return LongOffsets ? Read32(Loca, std::size_t(g) * 4)
                           : std::size_t(Read16(Loca, g * 2)) * 2;
    };
    // The glyphs kept: those asked for, glyph 0, and the parts of composites, followed
    // through (a part never comes before what it is part of more than the face's depth).
    std::vector<bool> Keep(Glyphs, false);
    std::vector<unsigned> Pending;
    // Marking a glyph before queueing it means each is followed once, so composites that refer to
    // each other still end the loop below.
    const auto Want = [&](unsigned g) {
        if (g < Glyphs && !Keep[g]) {
            Keep[g] = true;
            Pending.push_back(g);
        }
    };
    Want(0);
    for (unsigned g = 0; g < Glyphs && g < Used.size(); ++g)
        if (Used[g]) Want(g);
    while (!Pending.empty()) {
        const unsigned g = Pending.back();
        Pending.pop_back();
        const std::size_t From = Offset(g), To = Offset(g + 1);
        // A glyph's header takes 10 bytes; with nothing after it there are no components to
        // follow.
        if (To <= From + 10 || To > Glyf.size()) continue;
        // A negative contour count marks a composite.
        if (static_cast<std::int16_t>(Read16(Glyf, From)) >= 0) continue;
        std::size_t At = From + 10;
        for (;;) {
            if (At + 4 > To) break;
            const unsigned Flags = Read16(Glyf, At);
            Want(Read16(Glyf, At + 2));
            // Flags and glyph index take 4 bytes, then come two arguments and an optional scale:
            // flags 0x0029 step 4 + 4 + 2 = 10 bytes to the next component.
            At += 4 + ((Flags & ArgsAreWords) ? 4 : 2);
            if (Flags & HaveScale)
                At += 2;
            else if (Flags & HaveXYScale)
                At += 4;
            else if (Flags & HaveTwoByTwo)
                At += 8;
            if (!(Flags & MoreComponents)) break;
        }
    }
    // The outlines kept, each padded to four bytes; long offsets.
    std::string NewGlyf, NewLoca;
    for (unsigned g = 0; g < Glyphs; ++g) {
        // Written for dropped glyphs too: equal neighbouring offsets are what makes a glyph empty.
        // If glyph 0 has 50 bytes and glyph 1 is dropped, the offsets run 0, 52, 52.
        Put32(NewLoca, std::uint32_t(NewGlyf.size()));
        const std::size_t From = Offset(g), To = Offset(g + 1);
        if (!Keep[g] || To <= From || To > Glyf.size()) continue;
        NewGlyf.append(Glyf, From, To - From);
        NewGlyf.resize((NewGlyf.size() + 3) / 4 * 4, '\0');
    }
    Put32(NewLoca, std::uint32_t(NewGlyf.size()));
    std::string NewHead = Head;
    NewHead[8] = NewHead[9] = NewHead[10] = NewHead[11] = '\0'; // checkSumAdjustment
    NewHead[50] = '\0';
    NewHead[51] = '\1'; // long offsets

    struct TTable {
        std::array<char, 4> Tag;
        std::string Bytes;
    };
    std::vector<TTable> Tables;
    const auto Add = [&](std::string_view Tag, std::string Bytes) {
        // Tables the face lacks, such as those for hinting, get no directory entry.
        if (!Bytes.empty()) Tables.push_back({{Tag[0], Tag[1], Tag[2], Tag[3]}, std::move(Bytes)});
    };
    // Sorted by tag, as the directory must be.
    Add("cvt ", Font.Table("cvt "));
    Add("fpgm", Font.Table("fpgm"));
    Add("glyf", NewGlyf);
    Add("head", NewHead);
    Add("hhea", Font.Table("hhea"));
    Add("hmtx", Font.Table("hmtx"));
    Add("loca", NewLoca);
    Add("maxp", Maxp);
    Add("prep", Font.Table("prep"));

    std::string Out;
    const unsigned Count = unsigned(Tables.size());
    // The largest power of two within Count, for the directory's search fields: 9 tables give
    // Power 8 and Log 3, so 128, 3 and 16 are written.
    unsigned Power = 1, Log = 0;
    while (Power * 2 <= Count) {
        Power *= 2;
        ++Log;
    }
    Put32(Out, 0x00010000);
    Put16(Out, Count);
    Put16(Out, Power * 16);
    Put16(Out, Log);
    Put16(Out, Count * 16 - Power * 16);
    std::size_t At = 12 + 16 * std::size_t(Count);
    for (const TTable& T : Tables) {
        Out.append(T.Tag.data(), 4);
        Put32(Out, CheckSum(T.Bytes));
        Put32(Out, std::uint32_t(At));
        Put32(Out, std::uint32_t(T.Bytes.size()));
        // Must round as the loop below pads, or later offsets miss their tables; the recorded
        // length stays unpadded.
        At += (T.Bytes.size() + 3) / 4 * 4;
    }
    for (const TTable& T : Tables) {
        Out += T.Bytes;
        Out.resize((Out.size() + 3) / 4 * 4, '\0');
    }
    return Out;
}

} // namespace wireplot::output
