/*
 * Turns the bytes of a NumPy .npy array, or of a .npz zip archive of such arrays, into a
 * THeightTable. ReadNumpy chooses the route by the first two bytes: an archive goes through
 * Members, Unpack and ParseNpy, a lone array straight to ParseNpy, and both meet in Matrix, which
 * copies the numbers into a grid. Until that copy, TArray and TMember only view bytes owned
 * elsewhere, so those bytes must outlive them. Little and TArray::At do no bounds checks; the
 * parsing steps compare sizes before they call them. Input that cannot be used ends in a
 * TInputError, not in a partly filled table.
 */
#include "input/numpy_file.h"

#include "input/text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include <zlib.h>

namespace wireplot::input {

using namespace detail;

namespace {

constexpr unsigned char NpyMagic[] = {0x93, 'N', 'U', 'M', 'P', 'Y'};
// The longest header read: NumPy writes a few dozen bytes.
constexpr std::size_t MaxHeader = 65536;
// The largest member of an archive used: a grid of 8-byte numbers and its header.
constexpr std::size_t MaxMember = std::size_t{MaxGridSide} * MaxGridSide * 8 + MaxHeader + 12;

using TBytes = std::span<const unsigned char>;

// Does not return, so code after a failed check may rely on the checked condition. The message is
// put together as name, colon, reason.
[[noreturn]] void Refuse(std::string_view Name, const std::string& What) {
    throw TInputError(Shown(Name, 200) + ": " + What);
}

// Reads Size bytes, at most 4, as a little-endian number on any machine, taking the highest byte
// first: the bytes 76 00 (hex) give 0x0076 = 118. The caller must have checked that At + Size lies
// within B.
std::uint32_t Little(TBytes B, std::size_t At, int Size) {
    std::uint32_t Value = 0;
    for (int k = Size - 1; k >= 0; --k)
        Value = Value << 8 | B[At + static_cast<std::size_t>(k)];
    return Value;
}

// One array as its header describes it; Data holds at least its bytes when parsed whole.
struct TArray {
    // Slowest-varying dimension first unless Fortran is set; for a matrix that is rows, then
    // columns. An empty Shape is a single number without dimensions.
    std::vector<std::uint64_t> Shape;
    char Kind = 'f'; // 'f', 'i', 'u' or 'b'
    int Size = 8;
    bool Big = false, Fortran = false;
    // A view, not a copy: it starts at the first element and may run past the last one, as
    // trailing bytes are not cut off.
    TBytes Data;

    // The product of the dimensions: 12 for (3, 4) and 1 for an empty Shape. A product that does
    // not fit 64 bits gives 0 and stays 0 through the remaining factors, so 0 without a zero in
    // Shape means overflow; ParseNpy tells the two cases apart that way.
    std::uint64_t Count() const {
        std::uint64_t N = 1;
        for (const std::uint64_t S : Shape)
            N = S == 0 || N <= std::numeric_limits<std::uint64_t>::max() / S ? N * S : 0;
        return N;
    }

    // Element k as a double.
    double At(std::size_t k) const {
        // Eight bytes hold the widest type that THeaderParser::Type accepts. Copying them out also
        // avoids reading a number through a misaligned pointer, since the data may start at any
        // address.
        unsigned char Raw[8];
        std::memcpy(Raw, Data.data() + k * static_cast<std::size_t>(Size),
                    static_cast<std::size_t>(Size));
        // Swaps only when the file's byte order differs from the machine's. The Size bytes in use
        // sit at the front of Raw, so only those are reversed.
        if (Big != (std::endian::native == std::endian::big)) std::reverse(Raw, Raw + Size);
        // The argument only selects the type T; its value is not used. 64-bit integers beyond 2^53
        // in magnitude may be rounded by the conversion to double.
        const auto As = [&Raw]<class T>(T) {
            T V;
            std::memcpy(&V, Raw, sizeof V);
            return static_cast<double>(V);
        };
        switch (Kind) {
        case 'f':
            return Size == 4 ? As(float{}) : As(double{});
        case 'i':
            return Size == 1   ? As(std::int8_t{})
                   : Size == 2 ? As(std::int16_t{})
                   : Size == 4 ? As(std::int32_t{})
                               : As(std::int64_t{});
        case 'u':
            return Size == 1   ? As(std::uint8_t{})
                   : Size == 2 ? As(std::uint16_t{})
                   : Size == 4 ? As(std::uint32_t{})
                               : As(std::uint64_t{});
        default:
            return Raw[0] != 0 ? 1.0 : 0.0;
        }
    }
};

// The header dictionary of a .npy file: {'descr': '<f8', 'fortran_order': False,
// 'shape': (3, 4), }.
class THeaderParser {
public:
    THeaderParser(std::string_view Text, std::string_view Name) : Text(Text), Name(Name) {}

    // Takes the keys in any order and allows a comma after the last entry. The loop leaves At on
    // the closing brace, and what follows it, such as padding, is not looked at. The three flags
    // make sure that no default value of TArray stands in for a key the header left out.
    TArray Parse() {
        TArray Array;
        bool Descr = false, Order = false, Shape = false;
        Expect('{');
        for (;;) {
            Blanks();
            if (Peek() == '}') break;
            const std::string_view Key = QuotedText();
            Blanks();
            Expect(':');
            Blanks();
            if (Key == "descr") {
                // A structured type is written as a list, so its value does not open with a quote.
                // Testing for that here gives a clearer message than QuotedText would.
                if (Peek() != '\'' && Peek() != '"')
                    Refuse(Name, "a structured array; a surface needs one number a point");
                Type(QuotedText(), Array);
                Descr = true;
            } else if (Key == "fortran_order") {
                // Word("False") either steps over the word or throws, so the comma expression
                // yields false only when "False" was really there.
                Array.Fortran = Word("True") || (Word("False"), false);
                Order = true;
            } else if (Key == "shape") {
                Dimensions(Array);
                Shape = true;
            } else {
                Refuse(Name, "an unknown key in the array's header: " + Quoted(Key));
            }
            Blanks();
            if (Peek() == ',') {
                ++At;
                continue;
            }
            Blanks();
            if (Peek() != '}') Bad();
        }
        if (!Descr || !Order || !Shape) Refuse(Name, "the array's header lacks a key");
        return Array;
    }

private:
    [[noreturn]] void Bad() const { Refuse(Name, "the array's header cannot be read"); }
    // Gives '\0' at the end of the text, which matches none of the expected characters, so a
    // header cut short ends in Bad instead of a read past the end.
    char Peek() const { return At < Text.size() ? Text[At] : '\0'; }
    void Blanks() {
        while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\n'))
            ++At;
    }
    void Expect(char c) {
        if (Peek() != c) Bad();
        ++At;
    }
    // Steps over W only when it matches. "True" may fail quietly because "False" is tried next;
    // when that fails too, no alternative is left and the header is refused.
    bool Word(std::string_view W) {
        if (Text.substr(At, W.size()) != W) {
            if (W == "False") Bad();
            return false;
        }
        At += W.size();
        return true;
    }
    // Returns the text between two equal quotes of either kind and leaves At after the closing
    // one. Escapes are not interpreted. The result views the header, so it is valid only as long
    // as the header's bytes are.
    std::string_view QuotedText() {
        const char Quote = Peek();
        if (Quote != '\'' && Quote != '"') Bad();
        const std::size_t Start = ++At;
        while (At < Text.size() && Text[At] != Quote)
            ++At;
        if (At == Text.size()) Bad();
        return Text.substr(Start, At++ - Start);
    }
    // Reads a tuple: "(3, 4)" gives two dimensions, "(3,)" one, and "()" none. A minus sign, a
    // missing number or a value too large for 64 bits makes from_chars fail and the header is
    // refused, as is a 33rd dimension.
    void Dimensions(TArray& Array) {
        Expect('(');
        for (;;) {
            Blanks();
            if (Peek() == ')') break;
            std::uint64_t N = 0;
            const auto [Stop, Error] =
                std::from_chars(Text.data() + At, Text.data() + Text.size(), N);
            if (Error != std::errc() || Array.Shape.size() == 32) Bad();
            At = static_cast<std::size_t>(Stop - Text.data());
            Array.Shape.push_back(N);
            Blanks();
            if (Peek() == ',')
                ++At;
            else if (Peek() != ')')
                Bad();
        }
        ++At;
    }
    void Type(std::string_view Descr, TArray& Array) const {
        int Size = 0;
        const bool Known =
            Descr.size() >= 3 &&
            std::string_view("<>|=").find(Descr[0]) != std::string_view::npos &&
            std::string_view("fiub").find(Descr[1]) != std::string_view::npos &&
            std::from_chars(Descr.data() + 2, Descr.data() + Descr.size(), Size).ptr ==
                Descr.data() + Descr.size();
        const bool Fits = Descr[1] == 'f'   ? Size == 4 || Size == 8
                          : Descr[1] == 'b' ? Size == 1
                                            : Size == 1 || Size == 2 || Size == 4 || Size == 8;
        if (!Known || !Fits)
            Refuse(Name, "numbers of type " + Quoted(Descr) +
                             " are not read; floats, integers and booleans are");
        Array.Kind = Descr[1];
        Array.Size = Size;
        // '<' and '|' leave Big false; '|' marks types for which byte order does not matter, and
        // reversing a single byte changes nothing. '=' means the order of the machine, here the
        // one reading the file.
        Array.Big = Descr[0] == '>' || (Descr[0] == '=' && std::endian::native == std::endian::big);
    }

    std::string_view Text;
    std::string_view Name;
    std::size_t At = 0;
};

// The array of a .npy file; with Whole, its data checked to be there.
TArray ParseNpy(TBytes Bytes, std::string_view Name, bool Whole) {
    // Ten bytes cover the magic, the two version bytes and the shorter form of the length field,
    // so the reads at 6 and 8 stay inside for version 1. The longer form is checked separately
    // once the version is known.
    if (Bytes.size() < 10 || !std::equal(std::begin(NpyMagic), std::end(NpyMagic), Bytes.begin()))
        Refuse(Name, "not a NumPy array: it does not begin as one");
    const unsigned Major = Bytes[6];
    if (Major < 1 || Major > 3)
        Refuse(Name, "a NumPy array of format version " + std::to_string(Major) +
                         "; versions 1 to 3 are read");
    // Version 1 stores the header length in 2 bytes, so the header starts at 8 + 2 = 10; versions
    // 2 and 3 use 4 bytes, so it starts at 12.
    const std::size_t Prefix = Major == 1 ? 10 : 12;
    if (Bytes.size() < Prefix) Refuse(Name, "the array's header is cut short");
    const std::size_t Length = Little(Bytes, 8, Major == 1 ? 2 : 4);
    if (Length > MaxHeader) Refuse(Name, "the array's header is too long");
    // Compared by subtraction, which cannot wrap because Bytes.size() is at least Prefix by now.
    if (Length > Bytes.size() - Prefix) Refuse(Name, "the array's header is cut short");
    const std::string_view Header(reinterpret_cast<const char*>(Bytes.data() + Prefix), Length);
    TArray Array = THeaderParser(Header, Name).Parse();
    Array.Data = Bytes.subspan(Prefix + Length);
    // Skipped when only the start of a member was unpacked. The resulting array is then good for
    // its Shape, but its elements must not be read.
    if (Whole) {
        const std::uint64_t Count = Array.Count();
        if (Count == 0 && !Array.Shape.empty() &&
            std::find(Array.Shape.begin(), Array.Shape.end(), 0u) == Array.Shape.end())
            Refuse(Name, "the array is too large");
        // Dividing the bytes present avoids the overflow that Count * Size could run into. A 3 x 4
        // array of 8-byte numbers needs 96 bytes: 96 / 8 = 12 is enough, while 95 / 8 = 11 is
        // refused.
        if (Count > Array.Data.size() / static_cast<std::size_t>(Array.Size))
            Refuse(Name, "the array's data is cut short");
    }
    return Array;
}

// The shape of a grid, refused as a text matrix of that shape would be.
void CheckMatrix(const TArray& Z, std::string_view Name) {
    // This test comes first because the message below reads Shape[0] and Shape[1]. The bounds on
    // the sides also make the casts to int in Matrix lossless.
    if (Z.Shape.size() != 2)
        Refuse(Name, "an array of " + std::to_string(Z.Shape.size()) +
                         " dimensions; the heights are a 2-D array, rows along y");
    for (const std::uint64_t Side : Z.Shape)
        if (Side < MinGridSide || Side > MaxGridSide)
            Refuse(Name, "an array of " + std::to_string(Z.Shape[0]) + " rows and " +
                             std::to_string(Z.Shape[1]) + " columns; each side must be " +
                             std::to_string(MinGridSide) + " to " + std::to_string(MaxGridSide));
}

// The matrix of heights, rows along y, over its indices.
THeightTable Matrix(const TArray& Z, std::string_view Name) {
    CheckMatrix(Z, Name);
    const int Rows = static_cast<int>(Z.Shape[0]), Columns = static_cast<int>(Z.Shape[1]);
    THeightTable Table;
    THeightGrid& G = Table.Grid;
    // With the ends at 0 and Columns - 1 the step is exactly 1, so column i lies at x = i; rows
    // work the same way along y.
    G = {Columns, Rows, 0.0, Columns - 1.0, 0.0, Rows - 1.0, {}};
    G.Z.resize(static_cast<std::size_t>(Columns) * static_cast<std::size_t>(Rows));
    for (int j = 0; j < Rows; ++j)
        for (int i = 0; i < Columns; ++i) {
            // Row j, column i of the array in its stored order. With 3 rows and 4 columns, the
            // point j = 1, i = 2 is element 1 * 4 + 2 = 6 when rows are contiguous, and 2 * 3 + 1
            // = 7 in Fortran order, where columns are.
            const std::size_t k = Z.Fortran ? static_cast<std::size_t>(i) * Rows + j
                                            : static_cast<std::size_t>(j) * Columns + i;
            G.At(i, j) = GapIfNotFinite(Z.At(k));
        }
    Table.Names = {"column", "row", ""};
    return Table;
}

// The matrix over Range, the rising order of its axes as a text matrix's.
void PlaceOver(THeightTable& Table, TRange Range) {
    bool FlipX = false, FlipY = false;
    const TRange Rising = RisingRange(Range, &FlipX, &FlipY);
    CheckRange(Rising);
    Table.Grid.X0 = Rising.X0;
    Table.Grid.X1 = Rising.X1;
    Table.Grid.Y0 = Rising.Y0;
    Table.Grid.Y1 = Rising.Y1;
    // The ends now rise, so the flags of the axes that were turned go on to FlipGrid to keep the
    // heights with their coordinates.
    FlipGrid(Table.Grid, FlipX, FlipY);
    // The axes no longer count columns and rows, so those names would be wrong.
    Table.Names = {};
}

// --- The zip archive of a .npz file --------------------------------------------------------------

struct TMember {
    std::string_view Name;
    unsigned Method = 0;
    std::size_t Packed = 0, Size = 0;
    TBytes Data; // as stored, Packed bytes
};

// Lists the archive from the directory at its end, in directory order. Names and data in the
// result are views into Zip. One encrypted or damaged entry refuses the whole archive, even if its
// array would not be used.
std::vector<TMember> Members(TBytes Zip, std::string_view Name) {
    constexpr std::size_t EndSize = 22;
    if (Zip.size() < EndSize) Refuse(Name, "a zip archive cut short");
    // The end record, within the longest comment of the end.
    std::size_t End = Zip.size() - EndSize;
    // A zip comment has a 16-bit length, so the search can stop 65535 bytes before the last
    // possible place. For 100000 bytes End starts at 99978 and Lowest is 34443.
    const std::size_t Lowest = End > 65535 ? End - 65535 : 0;
    // Goes backwards, so the match nearest the end of the file wins. Testing for Lowest before the
    // decrement keeps End from wrapping below 0.
    while (!(Little(Zip, End, 4) == 0x06054b50)) {
        if (End == Lowest) Refuse(Name, "a zip archive without its directory");
        --End;
    }
    const std::size_t Count = Little(Zip, End + 10, 2);
    const std::size_t Offset = Little(Zip, End + 16, 4);
    // These fields are full when the real values are kept in zip64 records.
    if (Count == 0xffff || Offset == 0xffffffff)
        Refuse(Name, "a zip archive of the large kind (zip64), which is not read");
    if (Count == 0) Refuse(Name, "an empty archive: no array in it");
    std::vector<TMember> List;
    std::size_t At = Offset;
    for (std::size_t k = 0; k < Count; ++k) {
        // The order of the tests matters: At > End must be ruled out before End - At is formed,
        // and 46 bytes, the fixed part of an entry, must remain before its fields are read.
        if (At > End || End - At < 46 || Little(Zip, At, 4) != 0x02014b50)
            Refuse(Name, "the zip archive's directory is damaged");
        TMember M;
        const unsigned Flags = Little(Zip, At + 8, 2);
        M.Method = Little(Zip, At + 10, 2);
        // Sizes come from the directory because a zip writer may leave them zero in the local
        // header and put them after the data.
        M.Packed = Little(Zip, At + 20, 4);
        M.Size = Little(Zip, At + 24, 4);
        const std::size_t NameLength = Little(Zip, At + 28, 2), Extra = Little(Zip, At + 30, 2),
                          Comment = Little(Zip, At + 32, 2), Local = Little(Zip, At + 42, 4);
        if (End - At - 46 < NameLength + Extra + Comment)
            Refuse(Name, "the zip archive's directory is damaged");
        M.Name = std::string_view(reinterpret_cast<const char*>(Zip.data() + At + 46), NameLength);
        At += 46 + NameLength + Extra + Comment;
        if (Flags & 1) Refuse(Name, Quoted(M.Name) + " is encrypted");
        if (Local > Zip.size() || Zip.size() - Local < 30 || Little(Zip, Local, 4) != 0x04034b50)
            Refuse(Name, "the zip archive is damaged at " + Quoted(M.Name));
        // The data follows the local header's own name and extra field. Their lengths are read
        // from there, since the extra field may differ in length from the one in the directory.
        const std::size_t Start =
            Local + 30 + Little(Zip, Local + 26, 2) + Little(Zip, Local + 28, 2);
        if (Start > Zip.size() || Zip.size() - Start < M.Packed)
            Refuse(Name, "the zip archive is cut short in " + Quoted(M.Name));
        M.Data = Zip.subspan(Start, M.Packed);
        List.push_back(M);
    }
    return List;
}

// How messages call a member of the archive Name.
std::string Member(std::string_view Name, const TMember& M) {
    return std::string(Name) + ": \"" + std::string(M.Name) + "\"";
}

// The first Want bytes of a member (all of it when Want is its size), unpacked.
std::vector<unsigned char> Unpack(const TMember& M, std::size_t Want, std::string_view Name) {
    const std::string What = Shown(Member(Name, M), 200);
    if (M.Method != 0 && M.Method != 8)
        throw TInputError(What + " is compressed in a way not read (method " +
                          std::to_string(M.Method) + "); stored and deflated members are");
    // From here on Want is also the size of the buffer to allocate. M.Size is only what the
    // archive declares, so callers bound it: Whole by MaxMember, ReadArchive by the size of a
    // header.
    Want = std::min(Want, M.Size);
    if (M.Method == 0) {
        if (M.Packed != M.Size) throw TInputError(What + " is damaged");
        return {M.Data.begin(), M.Data.begin() + static_cast<std::ptrdiff_t>(Want)};
    }
    std::vector<unsigned char> Out(Want);
    z_stream Z{};
    // Negative window bits select raw deflate data, as zip members carry no zlib header. Nothing
    // between this call and inflateEnd throws, so zlib's state is released on failure too.
    if (inflateInit2(&Z, -MAX_WBITS) != Z_OK) throw TInputError(What + " cannot be unpacked");
    // Fed and drained in pieces that fit zlib's counts.
    std::size_t In = 0, Done = 0;
    int Result = Z_OK;
    while (Done < Want && Result == Z_OK) {
        const std::size_t Feed = std::min<std::size_t>(M.Data.size() - In, 1u << 30);
        const std::size_t Room = std::min<std::size_t>(Want - Done, 1u << 30);
        Z.next_in = const_cast<unsigned char*>(M.Data.data() + In);
        Z.avail_in = static_cast<uInt>(Feed);
        Z.next_out = Out.data() + Done;
        Z.avail_out = static_cast<uInt>(Room);
        Result = inflate(&Z, Z_NO_FLUSH);
        In += Feed - Z.avail_in;
        Done += Room - Z.avail_out;
        // Running out of input is no error while more pieces remain. Once the input is used up the
        // result stays Z_BUF_ERROR, which ends the loop for a truncated stream instead of
        // repeating it forever.
        if (Result == Z_BUF_ERROR && Z.avail_in == 0 && In < M.Data.size()) Result = Z_OK;
    }
    inflateEnd(&Z);
    // A prefix only has to fill Want bytes. For a whole member Z_OK is accepted beside
    // Z_STREAM_END, because the output can be full before inflate has reached the end mark.
    if (Done < Want || (Want == M.Size && Result != Z_STREAM_END && Result != Z_OK))
        throw TInputError(What + " is damaged: it does not unpack to its size");
    return Out;
}

// "z.npy" gives "z" and "z" stays as it is; so does a bare ".npy", which would otherwise become an
// empty name.
std::string_view Stem(std::string_view Member) {
    return Member.size() > 4 && Member.substr(Member.size() - 4) == ".npy"
               ? Member.substr(0, Member.size() - 4)
               : Member;
}

// A member's array whole, its bytes in Keep.
TArray Whole(const TMember& M, std::string_view Name, std::vector<unsigned char>& Keep) {
    // Must come before Unpack, which allocates the declared size. The returned array views Keep,
    // so Keep has to live, unchanged, as long as the array is read.
    if (M.Size > MaxMember)
        Refuse(Name, Quoted(M.Name) + " is larger than the largest grid of heights (" +
                         std::to_string(MaxGridSide) + " x " + std::to_string(MaxGridSide) + ")");
    Keep = Unpack(M, M.Size, Name);
    return ParseNpy(Keep, Member(Name, M), true);
}

// The coordinates of an axis from a 1-D array, rising; true when they fell.
bool Coordinates(const TArray& A, int Points, std::string_view Axis, std::string_view Name,
                 std::array<double, 2>& Ends) {
    if (A.Shape.size() != 1)
        Refuse(Name, std::string(Axis) + " must be a 1-D array of coordinates; it has " +
                         std::to_string(A.Shape.size()) + " dimensions");
    // Two values are taken as the first and last coordinate whatever the number of points. Since
    // CheckMatrix has bounded Points from below, V cannot be empty and front() and back() are
    // valid.
    if (A.Shape[0] != 2 && A.Shape[0] != static_cast<std::uint64_t>(Points))
        Refuse(Name, std::string(Axis) + " has " + std::to_string(A.Shape[0]) + " values for " +
                         std::to_string(Points) + " points: give " + std::to_string(Points) +
                         " coordinates or (first, last)");
    std::vector<double> V(static_cast<std::size_t>(A.Shape[0]));
    for (std::size_t k = 0; k < V.size(); ++k)
        V[k] = A.At(k);
    // Only the first and last values decide the direction: 2, 1, 0 counts as falling and is turned
    // into 0, 1, 2 before AxisExtent sees it. The caller must then flip the heights along this
    // axis.
    const bool Fell = V.front() > V.back();
    if (Fell) std::reverse(V.begin(), V.end());
    try {
        Ends = AxisExtent(V, Points, Axis);
    } catch (const TInputError& Error) {
        // Caught and thrown again so that the message begins with the name of the file.
        Refuse(Name, Error.what());
    }
    return Fell;
}

// Takes the heights from the member z or, without one, from the first 2-D array not called x or y.
// The arrays x and y are optional, and either may be given alone. If a name occurs more than once,
// the last one counts.
THeightTable ReadArchive(TBytes Zip, std::string_view Name, std::optional<TRange> Range) {
    const std::vector<TMember> List = Members(Zip, Name);
    const TMember *Z = nullptr, *X = nullptr, *Y = nullptr;
    for (const TMember& M : List) {
        const std::string_view S = Stem(M.Name);
        if (S == "z") Z = &M;
        if (S == "x") X = &M;
        if (S == "y") Y = &M;
    }
    if (!Z) {
        for (const TMember& M : List) {
            if (&M == X || &M == Y) continue;
            // The longest header allowed plus its 12-byte prefix is enough to learn the shape, so
            // large members are not unpacked just to be passed over. Members reached in this
            // search must be NumPy arrays themselves, as ParseNpy refuses anything else.
            const std::vector<unsigned char> Head = Unpack(M, MaxHeader + 12, Name);
            if (ParseNpy(Head, Member(Name, M), false).Shape.size() == 2) {
                Z = &M;
                break;
            }
        }
        if (!Z) Refuse(Name, "no 2-D array of heights in the archive (named z, or any other)");
    }
    // One buffer for each array, declared here so that it outlives the view that Whole returns.
    std::vector<unsigned char> Heights, Xs, Ys;
    THeightTable Table = Matrix(Whole(*Z, Name, Heights), Member(Name, *Z));
    if (!X && !Y) {
        if (Range) PlaceOver(Table, *Range);
        return Table;
    }
    if (Range) Refuse(Name, "the archive holds its coordinates (x, y); a range goes with a matrix");
    THeightGrid& G = Table.Grid;
    bool FlipX = false, FlipY = false;
    std::array<double, 2> Ends{};
    if (X) {
        FlipX = Coordinates(Whole(*X, Name, Xs), G.Columns, "x", Name, Ends);
        G.X0 = Ends[0];
        G.X1 = Ends[1];
        // Only the axis with coordinates loses its index name; the other keeps "column" or "row"
        // and still runs over its indices.
        Table.Names[0].clear();
    }
    if (Y) {
        FlipY = Coordinates(Whole(*Y, Name, Ys), G.Rows, "y", Name, Ends);
        G.Y0 = Ends[0];
        G.Y1 = Ends[1];
        Table.Names[1].clear();
    }
    FlipGrid(G, FlipX, FlipY);
    return Table;
}

} // namespace

// Needs at least 6 bytes to answer true. Any zip archive qualifies, not just one holding arrays,
// and so does the end record that opens an empty archive, which lets Members report it as empty.
bool LooksLikeNumpy(std::span<const unsigned char> Start) {
    if (Start.size() < 6) return false;
    if (std::equal(std::begin(NpyMagic), std::end(NpyMagic), Start.begin())) return true;
    return Start[0] == 'P' && Start[1] == 'K' &&
           ((Start[2] == 3 && Start[3] == 4) || (Start[2] == 5 && Start[3] == 6));
}

THeightTable ReadNumpy(std::span<const unsigned char> Bytes, std::string_view Name,
                       std::optional<TRange> Range) {
    if (Bytes.size() > MaxNumpyBytes)
        Refuse(Name, "larger than " + std::to_string(MaxNumpyBytes >> 20) +
                         " MiB, more than a grid of heights needs");
    // Two bytes are enough to choose here: a NumPy array begins with 0x93, so the routes cannot be
    // confused, and Members checks the rest of the archive.
    if (Bytes.size() >= 2 && Bytes[0] == 'P' && Bytes[1] == 'K')
        return ReadArchive(Bytes, Name, Range);
    THeightTable Table = Matrix(ParseNpy(Bytes, Name, true), Name);
    if (Range) PlaceOver(Table, *Range);
    return Table;
}

} // namespace wireplot::input
