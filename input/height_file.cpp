#include "input/height_file.h"

#include "input/numpy_file.h"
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
#include <sys/stat.h>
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
    THeightReader(TByteSource& Source, std::string_view Name, std::optional<TRange> Range,
                  TTextFormat Format)
        : Source(Source), Name(Name), Range(Range), Format(Format) {
        const TRange Area = Range.value_or(TRange{});
        CheckRange(Area);
        Grid.X0 = Area.X0;
        Grid.X1 = Area.X1;
        Grid.Y0 = Area.Y0;
        Grid.Y1 = Area.Y1;
    }

    THeightTable Read() {
        SkipByteOrderMark();
        DecideSeparators();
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
            case ';':
                if (Separator(c))
                    Delimiter();
                else
                    TakeToken(static_cast<char>(c));
                break;
            case '"':
                TakeQuotedName();
                break;
            default:
                TakeToken(static_cast<char>(c));
                break;
            }
        }
        if (!PendingHeader.empty()) Refuse(PendingHeader);
        // Three names above an index name a data frame's columns: x y z when the rows are
        // points, as without a header; a matrix's three columns otherwise.
        if (Header && IndexedNames && Grid.Rows > 0 && !LooksLikeColumns()) {
            Header = false;
            HeaderNames = {};
        }
        if (Header) {
            if (Grid.Rows == 0) Refuse("no points under the header");
            return Columns();
        }
        if (Grid.Rows == 0 && Labels) Refuse("no rows of heights under the header");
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
        if (!Range) {
            // Without a range a matrix is drawn over its indices.
            Table.Grid.X0 = 0.0;
            Table.Grid.X1 = Table.Grid.Columns - 1;
            Table.Grid.Y0 = 0.0;
            Table.Grid.Y1 = Table.Grid.Rows - 1;
            Table.Names = {"column", "row", ""};
        }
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

    bool Separator(int c) const {
        return c == End || c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' ||
               c == '\n' || c == '#' || (c == ',' && CommaSeparates) ||
               (c == ';' && SemicolonSeparates);
    }

    // The first line that is not blank or a comment, as far as the buffer holds it (a pipe
    // may hand it over in pieces).
    std::string_view FirstLine() {
        for (;;) {
            std::size_t k = Position;
            for (;;) {
                while (k < Filled && (Buffer[k] == ' ' || Buffer[k] == '\t' || Buffer[k] == '\r' ||
                                      Buffer[k] == '\n' || Buffer[k] == '\v' || Buffer[k] == '\f'))
                    ++k;
                if (k == Filled || Buffer[k] != '#') break;
                while (k < Filled && Buffer[k] != '\n')
                    ++k;
            }
            const char* Start = Buffer.data() + k;
            const void* Stop = std::memchr(Start, '\n', Filled - k);
            if (Stop || AtEnd || Filled == Buffer.size())
                return {Start, Stop ? static_cast<const char*>(Stop) - Start : Filled - k};
            const std::size_t Got = Source.Read(Buffer.data() + Filled, Buffer.size() - Filled);
            if (Got == 0)
                AtEnd = true;
            else
                Filled += Got;
        }
    }

    // The separators and the decimal mark: as Format says, else as the first line shows.
    void DecideSeparators() {
        std::string_view Line;
        if (!Format.Delimiter || !Format.Decimal) Line = FirstLine();
        if (const std::size_t Hash = Line.find('#'); Hash != Line.npos) Line = Line.substr(0, Hash);
        const auto Digit = [](char c) { return c >= '0' && c <= '9'; };
        bool Semicolon = Line.find(';') != Line.npos, DigitComma = false, Tab = false,
             Space = false;
        for (std::size_t k = 1; k + 1 < Line.size(); ++k) {
            const bool Blank = Line[k] == ' ' || Line[k] == '\t';
            // A blank between two fields, not beside a separator.
            const bool Between = Blank && Line[k - 1] != ' ' && Line[k - 1] != '\t' &&
                                 Line[k - 1] != ',' && Line[k - 1] != ';' && Line[k + 1] != ' ' &&
                                 Line[k + 1] != '\t' && Line[k + 1] != ',' && Line[k + 1] != ';' &&
                                 Line[k + 1] != '\r';
            Tab = Tab || (Between && Line[k] == '\t');
            Space = Space || (Between && Line[k] == ' ');
            DigitComma = DigitComma || (Line[k] == ',' && Digit(Line[k - 1]) && Digit(Line[k + 1]));
        }
        char Delimiter = Format.Delimiter, Decimal = Format.Decimal;
        if (!Delimiter) {
            if (Semicolon)
                Delimiter = ';';
            else if (Decimal == ',' || (!Decimal && DigitComma && (Tab || Space)))
                Delimiter = Tab && !Space ? '\t' : ' ';
            else
                Delimiter = ',';
            if (!Decimal && Delimiter == ' ')
                Refuse("line 1 is ambiguous: " + Quoted(Line) +
                       " has commas between digits and spaces between fields; say whether the "
                       "comma is the decimal mark (--decimal ,) or separates numbers "
                       "(--delimiter ,)");
        }
        if (!Decimal) Decimal = Delimiter == ',' ? '.' : ',';
        if (Delimiter == Decimal)
            Refuse(std::string("the decimal mark cannot be the separator too: both are \"") +
                   Decimal + "\"");
        CommaSeparates = Delimiter == ',';
        SemicolonSeparates = Delimiter == ';';
        CommaDecimal = Decimal == ',';
    }

    // Whether a word is a gap's: what tables write for a missing value.
    static bool GapWord(std::string_view Text) {
        if (Text == "-") return true;
        for (const std::string_view Word : {"na", "n/a", "null", "nan"}) {
            if (Text.size() != Word.size()) continue;
            bool Same = true;
            for (std::size_t k = 0; k < Word.size(); ++k)
                Same = Same && (Text[k] | 0x20) == Word[k];
            if (Same) return true;
        }
        return false;
    }

    // Whether the field that starts here is the line's row label, to be skipped: the first
    // field of a line in a file with row labels, or the word that shows the file has them.
    bool Label(bool Word) {
        if (LineStarted) return false;
        if (Labels) {
            LabelTaken = LineStarted = true;
            return true;
        }
        // The line under a header: a word where its first number would be is a row label.
        const bool UnderHeader = Grid.Rows == 0 && Count == 0 && (Header || !PendingHeader.empty());
        if (UnderHeader && Word) {
            if (Header) {
                // A header of three names over labelled rows names a matrix's columns.
                Header = false;
                HeaderNames = {};
                Grid.Columns = 0;
                Grid.Z = {};
            }
            PendingHeader.clear();
            Labels = LabelTaken = LineStarted = true;
            return true;
        }
        if (!PendingHeader.empty()) Refuse(PendingHeader);
        return false;
    }

    // A comma or a semicolon that separates fields.
    void Delimiter() {
        if (!LineStarted || CommaPending) EmptyField();
        CommaPending = true;
        LineStarted = true;
        CommaInHeader = CommaInHeader || !Names.empty();
    }

    // A field with nothing in it: on the first line, as its first field, the mark of a column
    // of row labels; a row's label; else a gap.
    void EmptyField() {
        const bool FirstLine = Grid.Rows == 0 && Grid.Columns == 0 && !Header && Count == 0 &&
                               PendingHeader.empty() && !Labels;
        if (FirstLine && !LineStarted && Names.empty()) {
            Labels = LabelTaken = IndexHeader = true;
            return;
        }
        if (Label(false)) return;
        if (!Names.empty() || IndexHeader)
            Refuse(Field(Fields() + 1) + ": a header with an empty name");
        Add(Gap);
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
        std::from_chars_result Parsed{};
        const std::size_t Comma = CommaDecimal ? Text.find(',') : Text.npos;
        if (Comma != Text.npos) {
            // The decimal comma read as a point; a number with both marks is none.
            if (Text.find_first_of(".,", Comma + 1) != Text.npos || Text.find('.') < Comma) {
                Parsed = {Text.data(), std::errc::invalid_argument};
            } else {
                Token[Comma] = '.';
                Parsed = ParseDouble(Text, Value);
                Token[Comma] = ',';
            }
        } else {
            Parsed = ParseDouble(Text, Value);
        }
        const auto [Stop, Error] = Parsed;
        bool Number = Stop == Text.data() + Text.size() && Error != std::errc::invalid_argument;
        if (!Number && GapWord(Text)) {
            Number = true;
            Value = Gap;
        }
        if (!IndexHeader && Label(!Number)) {
            CommaPending = false;
            return;
        }
        // Only the first line, and only when it holds nothing but names, is a header; under
        // an empty first field its numbers are names too (an index's header: ",0,1,2").
        const bool MayName = Grid.Rows == 0 && Grid.Columns == 0 && !Header && Count == 0 &&
                             PendingHeader.empty() && (!Labels || IndexHeader);
        LineStarted = true;
        if ((!Number || IndexHeader) && MayName) {
            // Words between commas are one name: "east (m),north (m),height (m)".
            if (!Names.empty() && !CommaPending && !NameQuoted.back()) {
                Names.back() += ' ';
                Names.back() += Text;
            } else {
                Names.emplace_back(Text);
                NameQuoted.push_back(false);
            }
            WordsInNames = WordsInNames || (!Names.empty() && Names.back().size() > Text.size());
        } else if (Names.size() == 1 && Count == 0 && Grid.Rows == 0 && !IndexHeader) {
            // A word before the first number: the first line's row label.
            Names.clear();
            NameQuoted.clear();
            Labels = LabelTaken = true;
            Add(Value);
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
        const bool IsLabel = Label(true);
        const bool MayName = Grid.Rows == 0 && Grid.Columns == 0 && !Header && Count == 0 &&
                             PendingHeader.empty() && (!Labels || IndexHeader);
        if (!MayName && !IsLabel) Refuse(Field(Fields() + 1) + ": not a number: a quoted name");
        LineStarted = true;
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
        if (!IsLabel) {
            Names.push_back(std::move(Text));
            NameQuoted.push_back(true);
        }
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
        if (CommaPending) EmptyField();
        CommaPending = false;
        const bool Started = LineStarted;
        LineStarted = LabelTaken = false;
        if (IndexHeader) {
            IndexHeader = false;
            // Three names that are not numbers are x y z, as without the index; any other
            // header names a matrix's columns.
            bool Words = Names.size() == 3;
            for (const std::string& Word : Names) {
                double Value = 0.0;
                Words = Words && !ParseWholeDouble(Word, Value);
            }
            if (!Words) {
                Names.clear();
                NameQuoted.clear();
                return;
            }
            IndexedNames = true;
        }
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
            if (Names.size() != 3) {
                // Refused unless the next line begins with a row label.
                PendingHeader = "line " + std::to_string(Line) + " has " +
                                std::to_string(Names.size()) +
                                (Names.size() == 1 ? " name" : " names") +
                                " and no number; a header names three columns, as in \"x y z\"";
                Names.clear();
                NameQuoted.clear();
                return;
            }
            Header = true;
            for (std::size_t k = 0; k < 3; ++k)
                HeaderNames[k] = std::move(Names[k]);
            Names.clear();
            Grid.Columns = 3;
            Reserve();
            return;
        }
        if (Count == 0) {
            if (Started && Labels)
                Refuse("line " + std::to_string(Line) + " has a row label and no number");
            return;
        }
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

    // Column as the file counts it, a skipped row label included.
    std::string Field(int Column) const {
        return "line " + std::to_string(Line) + ", column " +
               std::to_string(Column + (LabelTaken ? 1 : 0));
    }

    [[noreturn]] void Refuse(const std::string& What) const {
        throw TInputError(Shown(Name, 200) + ": " + What);
    }

    TByteSource& Source;
    std::string_view Name;
    std::optional<TRange> Range;
    TTextFormat Format;
    bool CommaSeparates = true, SemicolonSeparates = false, CommaDecimal = false;
    // A first column of row labels, skipped; the label of this line taken; the first line
    // a header above an index (its first field empty).
    bool Labels = false, LabelTaken = false, IndexHeader = false, IndexedNames = false;
    // Anything on this line yet, a separator included.
    bool LineStarted = false;
    // A header whose count of names fits no layout: refused unless a row label follows.
    std::string PendingHeader;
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

THeightTable ReadFrom(TByteSource& Source, std::string_view Name, std::optional<TRange> Range,
                      TTextFormat Format) {
    // A falling range: the matrix is read over the rising one, then turned to match.
    bool FlipX = false, FlipY = false;
    if (Range) Range = RisingRange(*Range, &FlipX, &FlipY);
    // The reader's buffers are too large for a stack frame that a window's pump may nest.
    const auto Reader = std::make_unique<THeightReader>(Source, Name, Range, Format);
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

// A regular file that begins as NumPy's files do, read whole; nothing for any other (its
// first bytes are read where they lie, the file's offset left at its start).
std::optional<THeightTable> ReadIfNumpy(int Descriptor, const std::string& Path,
                                        std::optional<TRange> Range) {
    struct stat Status {};
    if (::fstat(Descriptor, &Status) != 0 || !S_ISREG(Status.st_mode)) return std::nullopt;
    std::array<unsigned char, 6> Start{};
    if (::pread(Descriptor, Start.data(), Start.size(), 0) != static_cast<ssize_t>(Start.size()) ||
        !LooksLikeNumpy(Start))
        return std::nullopt;
    if (static_cast<std::uint64_t>(Status.st_size) > MaxNumpyBytes)
        throw TInputError(Shown(Path, 200) + ": larger than " +
                          std::to_string(MaxNumpyBytes >> 20) +
                          " MiB, more than a grid of heights needs");
    std::vector<unsigned char> Bytes(static_cast<std::size_t>(Status.st_size));
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t Got =
            ::pread(Descriptor, Bytes.data() + Done, Bytes.size() - Done, static_cast<off_t>(Done));
        if (Got < 0 && errno == EINTR) continue;
        if (Got < 0)
            throw TReadError("cannot read " + Shown(Path, 200) + ": " + std::strerror(errno));
        if (Got == 0) break;
        Done += static_cast<std::size_t>(Got);
    }
    Bytes.resize(Done);
    return ReadNumpy(Bytes, Path, Range);
}

} // namespace

char ParseDelimiter(std::string_view Text) {
    if (Text == "," || Text == ";") return Text[0];
    if (Text == "tab" || Text == "\t") return '\t';
    if (Text == "space" || Text == " ") return ' ';
    throw TInputError("the delimiter must be \",\", \";\", \"tab\" or \"space\", not " +
                      Quoted(Text));
}

char ParseDecimal(std::string_view Text) {
    if (Text == "." || Text == ",") return Text[0];
    throw TInputError("the decimal mark must be \".\" or \",\", not " + Quoted(Text));
}

THeightTable ReadTable(std::istream& In, std::string_view Name, std::optional<TRange> Range,
                       TTextFormat Format) {
    TStreamSource Source(In, Name);
    return ReadFrom(Source, Name, Range, Format);
}

THeightTable ReadTableFile(const std::string& Path, std::optional<TRange> Range,
                           TTextFormat Format) {
    if (Path == "-") {
        TFileSource Source(STDIN_FILENO, "standard input");
        return ReadFrom(Source, "standard input", Range, Format);
    }
    CheckRange(RisingRange(Range.value_or(TRange{})));
    const TDescriptor File(::open(Path.c_str(), O_RDONLY | O_CLOEXEC));
    if (File.Value < 0)
        throw TReadError("cannot open " + Shown(Path, 200) + ": " + std::strerror(errno));
    if (std::optional<THeightTable> Table = ReadIfNumpy(File.Value, Path, Range)) return *Table;
    TFileSource Source(File.Value, Path);
    return ReadFrom(Source, Path, Range, Format);
}

THeightGrid ReadHeights(std::istream& In, std::string_view Name, std::optional<TRange> Range) {
    return ReadTable(In, Name, Range).Grid;
}

THeightGrid ReadHeightsFile(const std::string& Path, std::optional<TRange> Range) {
    return ReadTableFile(Path, Range, {}).Grid;
}

} // namespace wireplot::input
