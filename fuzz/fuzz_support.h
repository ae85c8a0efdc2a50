// What the fuzz targets share: doubles that matter (not a number, the infinities, the largest
// and the subnormal doubles, numbers far from zero a few ulps apart), text that matters, and
// checks of the files the writers make.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>
#include <zlib.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace wireplot::fuzzsupport {

[[noreturn]] inline void Fail(const char* What, std::string_view Detail = {}) {
    std::fprintf(stderr, "fuzz: %s: %.*s\n", What, int(Detail.size() > 400 ? 400 : Detail.size()),
                 Detail.data());
    std::abort();
}

inline void Check(bool Condition, const char* What, std::string_view Detail = {}) {
    if (!Condition) Fail(What, Detail);
}

inline constexpr double Specials[] = {
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(),
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::min(),
    0.0,
    -0.0,
    1.0,
    -1.0,
    0.5,
    2.0,
    45.0,
    90.0,
    -90.0,
    360.0,
    1e-6,
    1e308,
    -1e308,
    1e300,
    1e-300,
    1e-320,
    1e15,
    1e17,
    4503599627370496.0,
    1e154,
    1e-200,
    3e9,
    70000.0,
    1.0000000000000002,
    0.99999999999999989,
};

/// The arguments of a command line in any bytes: NUL bytes split them.
inline std::vector<std::string> CommandLine(const std::uint8_t* Data, std::size_t Size) {
    std::vector<std::string> Words(1);
    for (std::size_t i = 0; i < Size; ++i) {
        if (Data[i] == 0)
            Words.emplace_back();
        else
            Words.back().push_back(static_cast<char>(Data[i]));
    }
    return Words;
}

/// A double: a special value, a small number of Parts-ths (at most Most parts either way), a
/// special moved by a few ulps, or any bit pattern.
inline double Real(FuzzedDataProvider& In, int Parts = 16, int Most = 1600) {
    constexpr int NSpecials = sizeof Specials / sizeof Specials[0];
    switch (In.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return Specials[In.ConsumeIntegralInRange(0, NSpecials - 1)];
    case 1:
        return In.ConsumeIntegralInRange(-Most, Most) / double(Parts);
    case 2: {
        double v = Specials[In.ConsumeIntegralInRange(0, NSpecials - 1)];
        for (int k = In.ConsumeIntegralInRange(-4, 4); k != 0; k += k > 0 ? -1 : 1)
            v = std::nextafter(v, k > 0 ? HUGE_VAL : -HUGE_VAL);
        return v;
    }
    default:
        return std::bit_cast<double>(In.ConsumeIntegral<std::uint64_t>());
    }
}

/// Value as the shortest text that reads back as it ("nan", "inf" for those).
inline std::string Text(double Value) {
    char Digits[32];
    return std::string(Digits, std::to_chars(Digits, Digits + sizeof Digits, Value).ptr);
}

/// Pieces of text that lay out in unusual ways: marks, ligatures, both directions, characters
/// the main face lacks, controls and malformed bytes.
inline constexpr std::string_view Pieces[] = {
    "x",
    "cafe\xCC\x81",                         // e + combining acute
    "A\xCC\x8A",                            // A + combining ring
    "\xD9\x84\xD8\xA7",                     // lam-alef
    "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",     // Arabic word
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",     // Hebrew word
    "\xE4\xB8\xAD\xE6\x96\x87",             // CJK
    "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82", // Devanagari
    "\xF0\x9F\x98\x80",                     // emoji
    "\xE2\x80\xAE",                         // right-to-left override
    "\xE2\x80\x8F",                         // right-to-left mark
    "\xE2\x81\xA6",                         // left-to-right isolate
    "\xE2\x80\xA6",                         // ellipsis
    "\xCC\x81\xCC\x81\xCC\x81",             // marks with no base
    "(",
    ")",
    "[\xD8\xA7]",
    "\t\n\r\x01",
    "\xFF\xFE\xC0\x80\xED\xA0\x80", // not UTF-8
    "\xEF\xBF\xBE",                 // U+FFFE
    " ",
    "1.5e-324",
    "nan",
};

/// A text of a few pieces and arbitrary bytes, at most MaxBytes long.
inline std::string Words(FuzzedDataProvider& In, std::size_t MaxBytes) {
    std::string Out;
    const int Parts = In.ConsumeIntegralInRange(0, 8);
    for (int p = 0; p < Parts && Out.size() < MaxBytes; ++p) {
        if (In.ConsumeBool())
            Out += Pieces[In.ConsumeIntegralInRange<std::size_t>(0, std::size(Pieces) - 1)];
        else
            Out += In.ConsumeRandomLengthString(40);
        if (In.ConsumeIntegralInRange(0, 15) == 0) {
            // Long: a name of hundreds of characters.
            const std::string Part = Out.empty() ? std::string("a") : Out;
            while (Out.size() < 300)
                Out += Part;
        }
    }
    if (Out.size() > MaxBytes) Out.resize(MaxBytes);
    return Out;
}

/// Checks a PNG's signature and size.
inline void CheckPng(const std::string& Bytes, int Width, int Height) {
    Check(Bytes.size() > 33 && Bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0, "not a PNG");
    const auto Big = [&](std::size_t At) {
        return (unsigned(std::uint8_t(Bytes[At])) << 24) |
               (unsigned(std::uint8_t(Bytes[At + 1])) << 16) |
               (unsigned(std::uint8_t(Bytes[At + 2])) << 8) | unsigned(std::uint8_t(Bytes[At + 3]));
    };
    Check(Big(16) == unsigned(Width) && Big(20) == unsigned(Height), "PNG of another size");
}

/// Checks an SVG: well-formed UTF-8 without characters XML cannot hold, every '<' closed.
inline void CheckSvg(const std::string& Bytes) {
    Check(Bytes.starts_with("<?xml") || Bytes.starts_with("<svg"), "not an SVG", Bytes);
    Check(Bytes.find("</svg>") != std::string::npos, "SVG without its end");
    long Open = 0;
    for (std::size_t i = 0; i < Bytes.size();) {
        const auto B = std::uint8_t(Bytes[i]);
        if (B < 0x80) {
            Check(B >= 0x20 || B == '\n' || B == '\t' || B == '\r', "SVG with a control byte",
                  Bytes.substr(i > 40 ? i - 40 : 0, 80));
            if (B == '<') Check(++Open == 1, "SVG with '<' inside a tag", Bytes.substr(i, 80));
            if (B == '>') Check(--Open == 0, "SVG with '>' outside a tag", Bytes.substr(i, 80));
            ++i;
            continue;
        }
        int Length = B >= 0xF0 && B <= 0xF4 ? 4 : B >= 0xE0 ? 3 : B >= 0xC2 && B <= 0xDF ? 2 : 0;
        Check(Length > 0 && i + Length <= Bytes.size(), "SVG not UTF-8", Bytes.substr(i, 8));
        char32_t Code = B & (0x7F >> Length);
        for (int k = 1; k < Length; ++k) {
            const auto C = std::uint8_t(Bytes[i + k]);
            Check((C & 0xC0) == 0x80, "SVG not UTF-8", Bytes.substr(i, 8));
            Code = (Code << 6) | (C & 0x3F);
        }
        const char32_t Least = Length == 2 ? 0x80 : Length == 3 ? 0x800 : 0x10000;
        Check(Code >= Least && Code <= 0x10FFFF && !(Code >= 0xD800 && Code <= 0xDFFF) &&
                  Code != 0xFFFE && Code != 0xFFFF,
              "SVG with a character XML cannot hold", Bytes.substr(i, 8));
        i += std::size_t(Length);
    }
    Check(Open == 0, "SVG with an open tag");
}

/// Checks a PDF: its cross-reference table where startxref says, each object where the table
/// says, the page's content stream inflating whole, its numbers all finite.
inline void CheckPdf(const std::string& Bytes) {
    Check(Bytes.starts_with("%PDF-1."), "not a PDF");
    Check(Bytes.ends_with("\n%%EOF\n"), "PDF without its end");
    const std::size_t Start = Bytes.rfind("startxref\n");
    Check(Start != std::string::npos, "PDF without startxref");
    std::size_t Table = 0;
    std::from_chars(Bytes.data() + Start + 10, Bytes.data() + Bytes.size(), Table);
    Check(Table < Bytes.size() && Bytes.compare(Table, 5, "xref\n") == 0,
          "startxref not at the table");
    std::size_t At = Table + 5;
    int First = -1, Count = 0;
    auto R = std::from_chars(Bytes.data() + At, Bytes.data() + Bytes.size(), First);
    R = std::from_chars(R.ptr + 1, Bytes.data() + Bytes.size(), Count);
    Check(First == 0 && Count > 1, "PDF table without objects");
    At = std::size_t(R.ptr - Bytes.data()) + 1 + 20; // the free entry
    std::size_t Content = 0;
    for (int k = 1; k < Count; ++k, At += 20) {
        Check(At + 20 <= Bytes.size(), "PDF table cut short");
        std::size_t Offset = 0;
        std::from_chars(Bytes.data() + At, Bytes.data() + At + 10, Offset);
        const std::string Head = std::to_string(k) + " 0 obj\n";
        Check(Offset < Bytes.size() && Bytes.compare(Offset, Head.size(), Head) == 0,
              "PDF object not where the table says", Head);
        if (k == 4) Content = Offset;
    }
    // The page's content: "4 0 obj\n<< /Length 6 0 R /Filter /FlateDecode >>\nstream\n".
    const std::size_t Stream = Bytes.find("stream\n", Content);
    Check(Content != 0 && Stream != std::string::npos, "PDF without its content");
    const std::size_t End = Bytes.find("\nendstream", Stream);
    Check(End != std::string::npos, "PDF content without its end");
    std::string Page;
    z_stream Z{};
    Check(inflateInit(&Z) == Z_OK, "zlib");
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Bytes.data() + Stream + 7));
    Z.avail_in = static_cast<uInt>(End - (Stream + 7));
    int Status = Z_OK;
    char Buffer[16384];
    while (Status == Z_OK) {
        Z.next_out = reinterpret_cast<Bytef*>(Buffer);
        Z.avail_out = sizeof Buffer;
        Status = inflate(&Z, Z_NO_FLUSH);
        Page.append(Buffer, sizeof Buffer - Z.avail_out);
        if (Status == Z_BUF_ERROR && Z.avail_in == 0) break;
    }
    inflateEnd(&Z);
    Check(Status == Z_STREAM_END, "PDF content does not inflate whole");
    // Glyphs are written as hex strings, so no text of the user's lies outside < >.
    bool InHex = false;
    for (std::size_t i = 0; i < Page.size(); ++i) {
        if (Page[i] == '<') InHex = true;
        if (Page[i] == '>') InHex = false;
        if (InHex) continue;
        Check(Page.compare(i, 3, "nan") != 0 && Page.compare(i, 3, "inf") != 0,
              "PDF content with a number that is not finite", Page.substr(i > 40 ? i - 40 : 0, 80));
    }
}

} // namespace wireplot::fuzzsupport
