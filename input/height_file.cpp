#include "input/height_file.h"

#include "input/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <unistd.h>
#include <vector>

namespace wireplot::input {

using namespace detail;

namespace {

constexpr double Gap = std::numeric_limits<double>::quiet_NaN();

} // namespace

// --- File of heights ----------------------------------------------------------------------------

namespace {

// Where the reader's bytes come from: an istream, or a file descriptor (for exact errors).
class TByteSource {
public:
    virtual ~TByteSource() = default;
    /// Up to Size bytes into Buffer; 0 at the end; throws TReadError on a failure.
    virtual std::size_t Read(char* Buffer, std::size_t Size) = 0;
};

class TStreamSource final : public TByteSource {
public:
    TStreamSource(std::istream& In, std::string_view Name) : In(In), Name(Name) {}
    std::size_t Read(char* Buffer, std::size_t Size) override {
        // A stream set to throw on failure does so in its own words; ours name the source.
        try {
            In.read(Buffer, static_cast<std::streamsize>(Size));
        } catch (const std::ios_base::failure&) {
            throw TReadError("cannot read " + Shown(Name, 200));
        }
        if (In.bad()) throw TReadError("cannot read " + Shown(Name, 200));
        return static_cast<std::size_t>(In.gcount());
    }

private:
    std::istream& In;
    std::string_view Name;
};

class TFileSource final : public TByteSource {
public:
    TFileSource(int Descriptor, std::string_view Name) : Descriptor(Descriptor), Name(Name) {}
    std::size_t Read(char* Buffer, std::size_t Size) override {
        for (;;) {
            const ssize_t Got = ::read(Descriptor, Buffer, Size);
            if (Got >= 0) return static_cast<std::size_t>(Got);
            if (errno != EINTR)
                throw TReadError("cannot read " + Shown(Name, 200) + ": " + std::strerror(errno));
        }
    }

private:
    int Descriptor;
    std::string_view Name;
};

// The reader: a byte at a time through a fixed buffer, a number at a time into the grid. A file
// of three numbers a line is held as a matrix of three columns until its end shows which it is.
class THeightReader {
public:
    THeightReader(TByteSource& Source, std::string_view Name, std::optional<TRange> Range)
        : Source(Source), Name(Name), Range(Range) {
        const TRange Area = Range.value_or(TRange{});
        CheckRange(Area);
        Grid.X0 = Area.X0;
        Grid.X1 = Area.X1;
        Grid.Y0 = Area.Y0;
        Grid.Y1 = Area.Y1;
    }

    THeightTable Read() {
        SkipByteOrderMark();
        for (;;) {
            const int c = Get();
            if (c == End) {
                EndLine();
                break;
            }
            switch (c) {
            case '\n':
                EndLine();
                ++Line;
                break;
            case ' ':
            case '\t':
            case '\r':
            case '\v':
            case '\f':
                break;
            case '#':
                SkipComment();
                break;
            case ',':
                if (Fields() == 0 || CommaPending) Refuse(Field(Fields() + 1) + ": empty field");
                CommaPending = true;
                CommaInHeader = CommaInHeader || !Names.empty();
                break;
            case '"':
                TakeQuotedName();
                break;
            default:
                TakeToken(static_cast<char>(c));
                break;
            }
        }
        if (Header) {
            if (Grid.Rows == 0) Refuse("no points under the header");
            return Columns();
        }
        if (Grid.Rows == 0)
            Refuse("no heights: the input is empty or holds only comments and blank lines");
        if (LooksLikeColumns()) return Columns();
        if (Grid.Rows < MinGridSide)
            Refuse("1 row of heights; at least " + std::to_string(MinGridSide) +
                   " rows are needed");
        if (Grid.Rows > MaxGridSide)
            Refuse("more than " + std::to_string(MaxGridSide) + " rows of heights");
        THeightTable Table;
        Table.Grid = std::move(Grid);
        for (double& Z : Table.Grid.Z)
            Z = GapIfNotFinite(Z);
        return Table;
    }

private:
    static constexpr int End = -1;
    // Longer than any sensible spelling of a double; a longer token is refused unread.
    static constexpr std::size_t MaxToken = 1024;
    // Points of a columns file: as many as the largest grid has.
    static constexpr int MaxPoints = MaxGridSide * MaxGridSide;
    // How far off its grid line, in steps, a value may lie and still count as on it: the
    // rounding of numbers written with a few digits.
    static constexpr double OnGrid = 0.01;

    int Get() {
        if (Position == Filled) {
            if (AtEnd) return End;
            Filled = Source.Read(Buffer.data(), Buffer.size());
            Position = 0;
            if (Filled == 0) {
                AtEnd = true;
                return End;
            }
        }
        return static_cast<unsigned char>(Buffer[Position++]);
    }

    // Puts the last byte back; only ever right after a Get that returned one.
    void Unget() { --Position; }

    void SkipByteOrderMark() {
        static constexpr unsigned char Mark[] = {0xef, 0xbb, 0xbf};
        // A pipe may hand the mark over a byte at a time: read on while what came is its start.
        const auto Matches = [this] {
            for (std::size_t k = 0; k < Filled && k < sizeof Mark; ++k)
                if (static_cast<unsigned char>(Buffer[k]) != Mark[k]) return false;
            return true;
        };
        while (Filled < sizeof Mark && !AtEnd && Matches()) {
            const std::size_t Got = Source.Read(Buffer.data() + Filled, Buffer.size() - Filled);
            if (Got == 0)
                AtEnd = true;
            else
                Filled += Got;
        }
        if (Filled >= sizeof Mark && Matches()) Position = sizeof Mark;
    }

    void SkipComment() {
        for (;;) {
            const int c = Get();
            if (c == End) return;
            if (c == '\n') {
                Unget();
                return;
            }
        }
    }

    static bool Separator(int c) {
        return c == End || c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' ||
               c == '\n' || c == ',' || c == '#';
    }

    // Numbers and names on the current line.
    int Fields() const { return Count + static_cast<int>(Names.size()); }

    void TakeToken(char First) {
        std::size_t Length = 0;
        Token[Length++] = First;
        for (;;) {
            const int c = Get();
            if (Separator(c)) {
                if (c != End) Unget();
                break;
            }
            if (Length == MaxToken)
                Refuse(Field(Fields() + 1) + ": not a number: " +
                       Quoted(std::string_view(Token.data(), Length)) + " is too long");
            Token[Length++] = static_cast<char>(c);
        }
        const std::string_view Text(Token.data(), Length);
        double Value = 0.0;
        const auto [Stop, Error] = ParseDouble(Text, Value);
        const bool Number =
            Stop == Text.data() + Text.size() && Error != std::errc::invalid_argument;
        // Only the first line, and only when it holds nothing but names, is a header.
        const bool MayName = Grid.Rows == 0 && Grid.Columns == 0 && !Header && Count == 0;
        if (!Number && MayName) {
            // Words between commas are one name: "east (m),north (m),height (m)".
            if (!Names.empty() && !CommaPending && !NameQuoted.back()) {
                Names.back() += ' ';
                Names.back() += Text;
            } else {
                Names.emplace_back(Text);
                NameQuoted.push_back(false);
            }
            WordsInNames = WordsInNames || (!Names.empty() && Names.back().size() > Text.size());
        } else if (!Names.empty()) {
            Refuse(Field(1) + ": not a number: " + Quoted(Names.front()));
        } else {
            if (!Number) Refuse(Field(Count + 1) + ": not a number: " + Quoted(Text));
            if (Error == std::errc::result_out_of_range)
                Refuse(Field(Count + 1) + ": number out of range: " + Quoted(Text));
            // Kept as written until the layout is known: a coordinate that is not finite is
            // refused by its value, a height becomes a gap.
            Add(Value);
        }
        CommaPending = false;
    }

    // A name in double quotes on the first line, "" standing for a quote, as spreadsheets
    // write their headers.
    void TakeQuotedName() {
        const bool MayName = Grid.Rows == 0 && Grid.Columns == 0 && !Header && Count == 0;
        if (!MayName) Refuse(Field(Fields() + 1) + ": not a number: a quoted name");
        std::string Text;
        for (;;) {
            const int c = Get();
            if (c == End || c == '\n')
                Refuse("line " + std::to_string(Line) + ": a quote is not closed");
            if (c == '"') {
                const int Next = Get();
                if (Next != '"') {
                    if (Next != End) Unget();
                    if (!Separator(Next))
                        Refuse("line " + std::to_string(Line) + ": text after a quoted name");
                    break;
                }
            }
            if (Text.size() == MaxToken)
                Refuse("line " + std::to_string(Line) + ": a name is too long");
            Text += static_cast<char>(c);
        }
        Names.push_back(std::move(Text));
        NameQuoted.push_back(true);
        CommaPending = false;
    }

    void Add(double Z) {
        if (Count == 0 && Grid.Rows == (Grid.Columns == 3 ? MaxPoints : MaxGridSide))
            Refuse(Grid.Columns == 3 ? "more than " + std::to_string(MaxPoints) + " points (line " +
                                           std::to_string(Line) + ")"
                                     : "more than " + std::to_string(MaxGridSide) +
                                           " rows of heights (line " + std::to_string(Line) + ")");
        if (Grid.Columns == 0) {
            if (Count == MaxGridSide)
                Refuse("line " + std::to_string(Line) + " has more than " +
                       std::to_string(MaxGridSide) + " numbers");
            if (FirstRow.empty()) FirstRow.reserve(MaxGridSide);
            FirstRow.push_back(Z);
        } else {
            if (Count == Grid.Columns) {
                if (Header)
                    Refuse("line " + std::to_string(Line) +
                           " has more than 3 numbers; under a header every line is x y z");
                Refuse("line " + std::to_string(Line) + " has more numbers than the first row (" +
                       std::to_string(Grid.Columns) + ")");
            }
            Grid.Z.push_back(Z);
        }
        ++Count;
    }

    void EndLine() {
        if (CommaPending) Refuse(Field(Fields() + 1) + ": empty field");
        if (!Names.empty()) {
            // Without commas, words are names each: "x y z".
            if (!CommaInHeader && WordsInNames) {
                std::vector<std::string> Words;
                for (std::size_t k = 0; k < Names.size(); ++k) {
                    if (NameQuoted[k]) {
                        Words.push_back(Names[k]);
                        continue;
                    }
                    std::size_t From = 0;
                    for (std::size_t Space; (Space = Names[k].find(' ', From)) != std::string::npos;
                         From = Space + 1)
                        Words.push_back(Names[k].substr(From, Space - From));
                    Words.push_back(Names[k].substr(From));
                }
                Names = std::move(Words);
            }
            if (Names.size() != 3)
                Refuse("line " + std::to_string(Line) + " has " + std::to_string(Names.size()) +
                       (Names.size() == 1 ? " name" : " names") +
                       " and no number; a header names three columns, as in \"x y z\"");
            Header = true;
            for (std::size_t k = 0; k < 3; ++k)
                HeaderNames[k] = std::move(Names[k]);
            Names.clear();
            Grid.Columns = 3;
            Reserve();
            return;
        }
        if (Count == 0) return;
        if (Grid.Columns == 0) {
            if (Count < MinGridSide)
                Refuse("line " + std::to_string(Line) + " has 1 number; a row needs at least " +
                       std::to_string(MinGridSide));
            Grid.Columns = Count;
            Reserve();
            Grid.Z.assign(FirstRow.begin(), FirstRow.end());
            FirstRow = {};
        } else if (Count != Grid.Columns) {
            if (Header)
                Refuse("line " + std::to_string(Line) + " has " + std::to_string(Count) +
                       (Count == 1 ? " number" : " numbers") +
                       "; under a header every line is x y z");
            Refuse("line " + std::to_string(Line) + " has " + std::to_string(Count) +
                   (Count == 1 ? " number" : " numbers") + ", the first row " +
                   std::to_string(Grid.Columns));
        }
        ++Grid.Rows;
        Count = 0;
    }

    // Room for the largest grid of this row length, once: the address space is taken, and the
    // pages only as rows arrive, so the grid is never copied to grow. Where the system will not
    // lend that much address space, the grid grows as rows come instead. Points grow as they
    // come: their largest count is too much to take on speculation.
    void Reserve() {
        try {
            Grid.Z.reserve(static_cast<std::size_t>(Grid.Columns) * MaxGridSide);
        } catch (const std::bad_alloc&) {
            Grid.Z.reserve(static_cast<std::size_t>(Grid.Columns) * MinGridSide);
        }
    }

    // Coordinate Axis (0 for x, 1 for y) of point k of a file of three numbers a line.
    double Coordinate(std::size_t k, int Axis) const { return Grid.Z[3 * k + Axis]; }

    // Distinct values of one coordinate, ascending; empty when one of them is not finite.
    std::vector<double> Values(int Axis) const {
        std::vector<double> V;
        V.reserve(static_cast<std::size_t>(Grid.Rows));
        for (std::size_t k = 0; k < static_cast<std::size_t>(Grid.Rows); ++k) {
            const double C = Coordinate(k, Axis);
            if (!std::isfinite(C)) return {};
            V.push_back(C);
        }
        std::sort(V.begin(), V.end());
        V.erase(std::unique(V.begin(), V.end()), V.end());
        return V;
    }

    // Three numbers on every line, and each x and each y on two lines or more on average: a
    // grid's points repeat their coordinates; measured heights hardly ever do.
    bool LooksLikeColumns() const {
        if (Grid.Columns != 3 || Grid.Rows < 4) return false;
        for (int Axis = 0; Axis < 2; ++Axis) {
            const std::vector<double> V = Values(Axis);
            if (V.empty() || 2 * V.size() > static_cast<std::size_t>(Grid.Rows)) return false;
        }
        return true;
    }

    // One axis of the grid the points lie on.
    struct TAxisGrid {
        double First = 0.0, Last = 0.0;
        int Count = 0;
        double Step() const { return (Last - First) / (Count - 1); }
        // The grid line of value C, which lies within OnGrid of it.
        int Index(double C) const { return static_cast<int>(std::lround((C - First) / Step())); }
    };

    TAxisGrid AxisGrid(int Axis) const {
        const std::string A = Axis == 0 ? "x" : "y";
        const std::vector<double> V = Values(Axis);
        if (V.empty()) {
            for (std::size_t k = 0;; ++k)
                if (!std::isfinite(Coordinate(k, Axis)))
                    Refuse("a point has " + A + " = " + Number(Coordinate(k, Axis)) +
                           "; x and y must be finite");
        }
        if (V.size() < 2)
            Refuse("every point has " + A + " = " + Number(V.front()) +
                   "; a surface needs two values of " + A + " or more");
        TAxisGrid G{V.front(), V.back(), 0};
        const double Span = G.Last - G.First;
        if (!std::isfinite(Span))
            Refuse(A + " runs from " + Number(G.First) + " to " + Number(G.Last) +
                   ", too far apart to compute with");
        // Values closer than this are one grid line written two ways.
        const double Same = Span * 1e-9;
        double Smallest = Span;
        for (std::size_t k = 1; k < V.size(); ++k)
            if (V[k] - V[k - 1] > Same) Smallest = std::min(Smallest, V[k] - V[k - 1]);
        for (const double C : V) {
            const double At = (C - G.First) / Smallest;
            if (std::abs(At - std::round(At)) > OnGrid)
                Refuse(A + " = " + Number(C) + " is off the grid of the other points: " + A +
                       " from " + Number(G.First) + " in steps of " + Number(Smallest) + Hint());
        }
        const double Steps = std::round(Span / Smallest);
        if (Steps + 1 > MaxGridSide)
            Refuse(A + " from " + Number(G.First) + " to " + Number(G.Last) + " in steps of " +
                   Number(Smallest) + " needs more than " + std::to_string(MaxGridSide) +
                   " grid points");
        G.Count = static_cast<int>(Steps) + 1;
        return G;
    }

    THeightTable Columns() {
        const TAxisGrid X = AxisGrid(0), Y = AxisGrid(1);
        if (Range) Refuse("x y z points carry their own coordinates; a range goes with a matrix");
        THeightTable Table;
        Table.Layout = TLayout::Columns;
        Table.Names = std::move(HeaderNames);
        THeightGrid& Out = Table.Grid;
        Out = {X.Count, Y.Count, X.First, X.Last, Y.First, Y.Last, {}};
        const std::size_t Size = static_cast<std::size_t>(X.Count) * Y.Count;
        Out.Z.assign(Size, Gap);
        std::vector<bool> Given(Size);
        for (std::size_t k = 0; k < static_cast<std::size_t>(Grid.Rows); ++k) {
            const double Px = Coordinate(k, 0), Py = Coordinate(k, 1);
            const std::size_t At = static_cast<std::size_t>(Y.Index(Py)) * X.Count +
                                   static_cast<std::size_t>(X.Index(Px));
            if (Given[At])
                Refuse("the point x = " + Number(Px) + ", y = " + Number(Py) + " is given twice" +
                       Hint());
            Given[At] = true;
            Out.Z[At] = GapIfNotFinite(Grid.Z[3 * k + 2]);
        }
        return Table;
    }

    // Why a file without a header is read as points, for a refusal that may surprise.
    std::string Hint() const {
        return Header ? "" : " (three numbers a line, read as x y z points)";
    }

    // A coordinate as the user would write it: the shortest form that reads back the same.
    static std::string Number(double Value) {
        std::array<char, 32> Text{};
        const auto [End, Error] = std::to_chars(Text.data(), Text.data() + Text.size(), Value);
        if (Error != std::errc()) return "?";
        return std::string(Text.data(), End);
    }

    std::string Field(int Column) const {
        return "line " + std::to_string(Line) + ", column " + std::to_string(Column);
    }

    [[noreturn]] void Refuse(const std::string& What) const {
        throw TInputError(Shown(Name, 200) + ": " + What);
    }

    TByteSource& Source;
    std::string_view Name;
    std::optional<TRange> Range;
    std::array<char, 65536> Buffer{};
    std::size_t Position = 0;
    std::size_t Filled = 0;
    bool AtEnd = false;
    std::array<char, MaxToken> Token{};
    std::size_t Line = 1;
    int Count = 0; // numbers on the current line
    bool CommaPending = false;
    std::vector<double> FirstRow;
    // Names on the first line, which become a header at its end if there are three.
    std::vector<std::string> Names;
    std::vector<bool> NameQuoted;
    bool CommaInHeader = false, WordsInNames = false;
    bool Header = false;
    std::array<std::string, 3> HeaderNames;
    THeightGrid Grid; // for a file of three numbers a line, until its end: x y z, a row each
};

THeightTable ReadFrom(TByteSource& Source, std::string_view Name, std::optional<TRange> Range) {
    // A falling range: the matrix is read over the rising one, then turned to match.
    bool FlipX = false, FlipY = false;
    if (Range) Range = RisingRange(*Range, &FlipX, &FlipY);
    // The reader's buffers are too large for a stack frame that a window's pump may nest.
    const auto Reader = std::make_unique<THeightReader>(Source, Name, Range);
    THeightTable Table = Reader->Read();
    FlipGrid(Table.Grid, FlipX, FlipY);
    return Table;
}

// Closes the file however the reading ends.
class TDescriptor {
public:
    explicit TDescriptor(int Value) : Value(Value) {}
    ~TDescriptor() {
        if (Value >= 0) ::close(Value);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Value;
};

} // namespace

THeightTable ReadTable(std::istream& In, std::string_view Name, std::optional<TRange> Range) {
    TStreamSource Source(In, Name);
    return ReadFrom(Source, Name, Range);
}

THeightTable ReadTableFile(const std::string& Path, std::optional<TRange> Range) {
    if (Path == "-") {
        TFileSource Source(STDIN_FILENO, "standard input");
        return ReadFrom(Source, "standard input", Range);
    }
    CheckRange(RisingRange(Range.value_or(TRange{})));
    const TDescriptor File(::open(Path.c_str(), O_RDONLY | O_CLOEXEC));
    if (File.Value < 0)
        throw TReadError("cannot open " + Shown(Path, 200) + ": " + std::strerror(errno));
    TFileSource Source(File.Value, Path);
    return ReadFrom(Source, Path, Range);
}

THeightGrid ReadHeights(std::istream& In, std::string_view Name, std::optional<TRange> Range) {
    return ReadTable(In, Name, Range).Grid;
}

THeightGrid ReadHeightsFile(const std::string& Path, std::optional<TRange> Range) {
    return ReadTableFile(Path, Range).Grid;
}

} // namespace wireplot::input
