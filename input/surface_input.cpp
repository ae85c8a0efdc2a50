#include "input/surface_input.h"

#include "scenes/threads.h"
#include "wireplot/kernel/algebra.h"

#include <muParser.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <istream>
#include <limits>
#include <mutex>
#include <new>
#include <numbers>
#include <optional>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace scenes {

namespace {

constexpr double Gap = std::numeric_limits<double>::quiet_NaN();

double GapIfNotFinite(double Z) {
    return std::isfinite(Z) ? Z : Gap;
}

// How many bytes the UTF-8 character at Text[At] takes; 0 when none begins there.
std::size_t CharacterSize(std::string_view Text, std::size_t At) {
    const auto Byte = [&Text](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
    const unsigned char First = Byte(At);
    std::size_t Size = 0;
    unsigned Value = 0, Least = 0;
    if (First < 0x80) return 1;
    if (First >= 0xC2 && First <= 0xDF) {
        Size = 2;
        Value = First & 0x1Fu;
        Least = 0x80;
    } else if (First >= 0xE0 && First <= 0xEF) {
        Size = 3;
        Value = First & 0x0Fu;
        Least = 0x800;
    } else if (First >= 0xF0 && First <= 0xF4) {
        Size = 4;
        Value = First & 0x07u;
        Least = 0x10000;
    } else {
        return 0;
    }
    if (At + Size > Text.size()) return 0;
    for (std::size_t k = 1; k < Size; ++k) {
        if ((Byte(At + k) & 0xC0) != 0x80) return 0;
        Value = Value << 6 | (Byte(At + k) & 0x3Fu);
    }
    if (Value < Least || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF)) return 0;
    return Size;
}

// The characters before byte Position of Text: what a user counts, whatever the encoding's
// bytes. A byte that begins no character counts as one.
std::size_t CharactersBefore(std::string_view Text, std::size_t Position) {
    std::size_t Count = 0;
    for (std::size_t At = 0; At < Position && At < Text.size(); ++Count)
        At += std::max<std::size_t>(CharacterSize(Text, At), 1);
    return Count;
}

// User text inside a message: one line, printable, not too long. Characters are shown as
// they are; control characters, backslashes and bytes that are no UTF-8 as \xNN.
std::string Shown(std::string_view Text, std::size_t Limit = 40) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string S;
    std::size_t Characters = 0, At = 0;
    for (; At < Text.size() && Characters < Limit; ++Characters) {
        const auto c = static_cast<unsigned char>(Text[At]);
        const std::size_t Size = CharacterSize(Text, At);
        // C1 controls are two bytes that begin with 0xc2 and end below 0xa0.
        const bool Control =
            c < 0x20 || c == 0x7f || c == '\\' ||
            (Size == 2 && c == 0xc2 && static_cast<unsigned char>(Text[At + 1]) < 0xa0);
        if (Size > 0 && !Control) {
            S.append(Text.substr(At, Size));
            At += Size;
        } else {
            S += "\\x";
            S += Hex[c >> 4];
            S += Hex[c & 15];
            ++At;
        }
    }
    if (At < Text.size()) S += "...";
    return S;
}

std::string Quoted(std::string_view Text, std::size_t Limit = 40) {
    return '"' + Shown(Text, Limit) + '"';
}

// A whole token as a double, locale independent; a leading '+' is allowed.
std::from_chars_result ParseDouble(std::string_view Token, double& Value) {
    const char* First = Token.data();
    const char* Last = First + Token.size();
    if (First != Last && *First == '+') ++First;
    return std::from_chars(First, Last, Value);
}

bool ParseWholeDouble(std::string_view Token, double& Value) {
    const auto [End, Error] = ParseDouble(Token, Value);
    return Error == std::errc() && End == Token.data() + Token.size();
}

bool ParseWholeInt(std::string_view Token, int& Value) {
    if (Token.empty() || Token[0] < '0' || Token[0] > '9') return false;
    const char* Last = Token.data() + Token.size();
    const auto [End, Error] = std::from_chars(Token.data(), Last, Value);
    return Error == std::errc() && End == Last;
}

} // namespace

// --- Grid and range -----------------------------------------------------------------------------

void CheckGridSize(TGridSize Size) {
    const auto Fits = [](int Side) { return Side >= MinGridSide && Side <= MaxGridSide; };
    if (!Fits(Size.Columns) || !Fits(Size.Rows))
        throw TInputError("grid " + std::to_string(Size.Columns) + "x" + std::to_string(Size.Rows) +
                          " is out of bounds: each side needs " + std::to_string(MinGridSide) +
                          " to " + std::to_string(MaxGridSide) + " points");
}

namespace {

bool Increasing(double A, double B) {
    return std::isfinite(A) && std::isfinite(B) && A < B;
}

// A number as the user would write it: the shortest form that reads back the same.
std::string ShortestText(double Value) {
    std::array<char, 32> Digits{};
    const auto [End, Error] = std::to_chars(Digits.data(), Digits.data() + Digits.size(), Value);
    return Error == std::errc() ? std::string(Digits.data(), End) : std::string("?");
}

} // namespace

void CheckRange(TRange Range) {
    if (!Increasing(Range.X0, Range.X1) || !Increasing(Range.Y0, Range.Y1))
        throw TInputError("range is out of bounds: it needs finite X0 < X1 and Y0 < Y1");
    for (const auto& [Axis, A, B] :
         {std::tuple{"x", Range.X0, Range.X1}, std::tuple{"y", Range.Y0, Range.Y1}})
        if (!std::isfinite(B - A))
            throw TInputError(std::string("range: ") + Axis + " runs from " + ShortestText(A) +
                              " to " + ShortestText(B) + ", too far apart to compute with");
}

TGridSize ParseGridSize(std::string_view Text) {
    const std::size_t Cross = Text.find('x');
    TGridSize Size;
    const bool Parsed = Cross == std::string_view::npos
                            ? ParseWholeInt(Text, Size.Columns)
                            : ParseWholeInt(Text.substr(0, Cross), Size.Columns) &&
                                  ParseWholeInt(Text.substr(Cross + 1), Size.Rows);
    if (Cross == std::string_view::npos) Size.Rows = Size.Columns;
    // A number too large for an int is a grid out of bounds, not a malformed one.
    const auto AllDigits = [](std::string_view Part) {
        return !Part.empty() &&
               std::all_of(Part.begin(), Part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!Parsed) {
        const bool Digits = Cross == std::string_view::npos ? AllDigits(Text)
                                                            : AllDigits(Text.substr(0, Cross)) &&
                                                                  AllDigits(Text.substr(Cross + 1));
        if (Digits)
            throw TInputError("grid " + Quoted(Text) + " is out of bounds: each side needs " +
                              std::to_string(MinGridSide) + " to " + std::to_string(MaxGridSide) +
                              " points");
        throw TInputError("grid " + Quoted(Text) + " is not N or NxM");
    }
    CheckGridSize(Size);
    return Size;
}

TRange ParseRange(std::string_view Text) {
    const auto Malformed = [&Text] {
        return TInputError("range " + Quoted(Text) + " is not X0:X1,Y0:Y1");
    };
    const std::size_t Comma = Text.find(',');
    if (Comma == std::string_view::npos) throw Malformed();
    const auto Pair = [&Malformed](std::string_view Part, double& A, double& B) {
        const std::size_t Colon = Part.find(':');
        if (Colon == std::string_view::npos || !ParseWholeDouble(Part.substr(0, Colon), A) ||
            !ParseWholeDouble(Part.substr(Colon + 1), B))
            throw Malformed();
    };
    TRange Range;
    Pair(Text.substr(0, Comma), Range.X0, Range.X1);
    Pair(Text.substr(Comma + 1), Range.Y0, Range.Y1);
    try {
        CheckRange(Range);
    } catch (const TInputError& Error) {
        if (Increasing(Range.X0, Range.X1) && Increasing(Range.Y0, Range.Y1))
            throw TInputError("range " + Quoted(Text) + std::string(Error.what()).substr(5));
        throw TInputError("range " + Quoted(Text) +
                          " is out of bounds: it needs finite X0 < X1 and Y0 < Y1");
    }
    return Range;
}

std::array<double, 2> AxisExtent(std::span<const double> Values, int Points,
                                 std::string_view Axis) {
    const std::string A(Axis);
    const auto Text = [](double Value) {
        std::array<char, 32> Digits{};
        const auto [End, Error] =
            std::to_chars(Digits.data(), Digits.data() + Digits.size(), Value);
        return Error == std::errc() ? std::string(Digits.data(), End) : std::string("?");
    };
    if (Values.size() != 2 && Values.size() != static_cast<std::size_t>(Points))
        throw TInputError(A + " has " + std::to_string(Values.size()) + " values for " +
                          std::to_string(Points) + " points: give " + std::to_string(Points) +
                          " coordinates or (first, last)");
    const double First = Values.front(), Last = Values.back();
    if (!std::isfinite(First) || !std::isfinite(Last))
        throw TInputError(A + " runs from " + Text(First) + " to " + Text(Last) +
                          "; it must be finite");
    if (!(First < Last))
        throw TInputError(A + " runs from " + Text(First) + " to " + Text(Last) +
                          "; it must increase");
    if (!std::isfinite(Last - First))
        throw TInputError(A + " runs from " + Text(First) + " to " + Text(Last) +
                          ", too far apart to compute with");
    if (Values.size() > 2) {
        // Coordinates as printed may round a little; a hundredth of a step is still the grid.
        const double Step = (Last - First) / (Points - 1);
        for (std::size_t k = 0; k < Values.size(); ++k) {
            const double At = (Values[k] - First) / Step;
            if (!(std::abs(At - static_cast<double>(k)) <= 0.01))
                throw TInputError(A + " is not evenly spaced: " + Text(Values[k]) +
                                  " is off the grid from " + Text(First) + " in steps of " +
                                  Text(Step));
        }
    }
    return {First, Last};
}

// --- Formula ------------------------------------------------------------------------------------

namespace {

double Floor(double A) {
    return std::floor(A);
}
double Ceil(double A) {
    return std::ceil(A);
}
double Pow(double A, double B) {
    return std::pow(A, B);
}
double Hypot(double A, double B) {
    return std::hypot(A, B);
}
double Mod(double A, double B) {
    return std::fmod(A, B);
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The formula language has comparisons but no assignments: '=' only in == <= >= !=.
void RefuseAssignment(std::string_view Text) {
    for (std::size_t k = 0; k < Text.size(); ++k) {
        if (Text[k] != '=') continue;
        if (k + 1 < Text.size() && Text[k + 1] == '=') {
            ++k;
            continue;
        }
        if (k > 0 && (Text[k - 1] == '<' || Text[k - 1] == '>' || Text[k - 1] == '!')) continue;
        throw TInputError("formula does not parse at character " +
                          std::to_string(CharactersBefore(Text, k) + 1) +
                          ": '=' assigns; compare with ==");
    }
}

// A number too large or too small for a double is refused as a table refuses it; the parser
// would take it for a name.
void RefuseNumbersOutOfRange(std::string_view Text) {
    const auto Digit = [&Text](std::size_t k) {
        return k < Text.size() && Text[k] >= '0' && Text[k] <= '9';
    };
    for (std::size_t k = 0; k < Text.size(); ++k) {
        const bool Starts = Digit(k) || (Text[k] == '.' && Digit(k + 1));
        if (!Starts || (k > 0 && (IsNameChar(Text[k - 1]) || Text[k - 1] == '.'))) continue;
        std::size_t End = k;
        while (Digit(End))
            ++End;
        if (End < Text.size() && Text[End] == '.')
            for (++End; Digit(End);)
                ++End;
        if (End < Text.size() && (Text[End] == 'e' || Text[End] == 'E')) {
            std::size_t Exponent = End + 1;
            if (Exponent < Text.size() && (Text[Exponent] == '+' || Text[Exponent] == '-'))
                ++Exponent;
            if (Digit(Exponent)) {
                End = Exponent;
                while (Digit(End))
                    ++End;
            }
        }
        const std::string_view Number = Text.substr(k, End - k);
        double Value = 0.0;
        if (ParseDouble(Number, Value).ec == std::errc::result_out_of_range)
            throw TInputError("formula: number out of range at character " +
                              std::to_string(CharactersBefore(Text, k) + 1) + ": " +
                              Quoted(Number));
        k = End - 1;
    }
}

// Position is the parser's, a byte offset; the user counts characters.
std::string Where(int Position, std::string_view Text) {
    if (Position < 0) return "";
    return " at character " +
           std::to_string(CharactersBefore(Text, static_cast<std::size_t>(Position)) + 1);
}

// One line naming what is wrong and where, from the parser's error.
TInputError FormulaError(const mu::ParserError& Error, std::string_view Text,
                         const mu::Parser& Parser) {
    const int Position = Error.GetPos();
    // The parser reads the formula with a blank after it, which a token at its end takes.
    std::string Token = Error.GetToken();
    while (!Token.empty() && Token.back() == ' ')
        Token.pop_back();
    const std::string At = Where(Position, Text);
    switch (Error.GetCode()) {
    case mu::ecUNASSIGNABLE_TOKEN: {
        // An unknown name: a function when an argument list follows it, else a variable.
        const bool Name = !Token.empty() && std::all_of(Token.begin(), Token.end(), IsNameChar);
        if (Name && Position >= 0) {
            std::size_t After = static_cast<std::size_t>(Position) + Token.size();
            while (After < Text.size() && (Text[After] == ' ' || Text[After] == '\t'))
                ++After;
            if (After < Text.size() && Text[After] == '(')
                return TInputError("formula: unknown function " + Quoted(Token) + At);
            if (Parser.GetFunDef().count(Token))
                return TInputError("formula: function " + Quoted(Token) + At +
                                   " needs its arguments in parentheses");
            return TInputError("formula: unknown variable " + Quoted(Token) + At +
                               " (the variables are x and y)");
        }
        return TInputError("formula does not parse" + At + ": unexpected " + Quoted(Token));
    }
    case mu::ecEMPTY_EXPRESSION:
        return TInputError("formula is empty");
    case mu::ecUNEXPECTED_EOF:
        return TInputError("formula does not parse" + At + ": it ends too early");
    case mu::ecMISSING_PARENS:
        return TInputError("formula does not parse" + At + ": a ')' is missing");
    case mu::ecUNEXPECTED_PARENS:
        return TInputError("formula does not parse" + At + ": unexpected parenthesis");
    case mu::ecTOO_MANY_PARAMS:
        return TInputError("formula does not parse" + At + ": too many arguments for " +
                           Quoted(Token));
    case mu::ecTOO_FEW_PARAMS:
        return TInputError("formula does not parse" + At + ": too few arguments for " +
                           Quoted(Token));
    default:
        break;
    }
    // The parser's own words, without its own position (0-based) which we give 1-based.
    std::string Message = Error.GetMsg();
    for (const char* Tail : {" at expression position ", " at position ", " (position: "}) {
        const std::size_t Found = Message.find(Tail);
        if (Found != std::string::npos) {
            Message.erase(Found);
            break;
        }
    }
    while (!Message.empty() && (Message.back() == '.' || Message.back() == ' '))
        Message.pop_back();
    if (!Message.empty())
        Message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(Message[0])));
    return TInputError("formula does not parse" + At + ": " + Shown(Message, 120));
}

} // namespace

struct TFormula::TCompiled {
    std::string Text;
    // Where the parser reads x and y; set before every evaluation.
    double X = 0.0;
    double Y = 0.0;
    mu::Parser Parser;
};

TFormula::TFormula(std::string_view Text) : Compiled(std::make_unique<TCompiled>()) {
    TCompiled& C = *Compiled;
    C.Text = Text;
    // The parser would stop at a NUL and draw what comes before it under the whole text.
    if (const std::size_t Nul = Text.find('\0'); Nul != std::string_view::npos)
        throw TInputError("formula holds a NUL character at character " +
                          std::to_string(CharactersBefore(Text, Nul) + 1));
    RefuseAssignment(Text);
    RefuseNumbersOutOfRange(Text);
    try {
        C.Parser.DefineConst("pi", std::numbers::pi);
        C.Parser.DefineFun("floor", Floor);
        C.Parser.DefineFun("ceil", Ceil);
        C.Parser.DefineFun("pow", Pow);
        C.Parser.DefineFun("hypot", Hypot);
        C.Parser.DefineFun("mod", Mod);
        C.Parser.DefineVar("x", &C.X);
        C.Parser.DefineVar("y", &C.Y);
        C.Parser.SetExpr(C.Text);
        // The parser compiles on the first evaluation; later ones run the compiled form.
        C.Parser.Eval();
        if (C.Parser.GetNumResults() != 1)
            throw TInputError("formula gives " + std::to_string(C.Parser.GetNumResults()) +
                              " values separated by commas; it needs one");
    } catch (const mu::ParserError& Error) {
        throw FormulaError(Error, C.Text, C.Parser);
    }
}

TFormula::~TFormula() = default;
TFormula::TFormula(TFormula&&) noexcept = default;
TFormula& TFormula::operator=(TFormula&&) noexcept = default;

const std::string& TFormula::Text() const {
    return Compiled->Text;
}

double TFormula::operator()(double X, double Y) const {
    Compiled->X = X;
    Compiled->Y = Y;
    try {
        return GapIfNotFinite(Compiled->Parser.Eval());
    } catch (const mu::ParserError& Error) {
        throw FormulaError(Error, Compiled->Text, Compiled->Parser);
    }
}

THeightGrid TFormula::Sample(TGridSize Size, TRange Range,
                             const std::function<void()>& AfterRow) const {
    CheckGridSize(Size);
    CheckRange(Range);
    THeightGrid Grid{Size.Columns, Size.Rows, Range.X0, Range.X1, Range.Y0, Range.Y1, {}};
    Grid.Z.resize(static_cast<std::size_t>(Size.Columns) * Size.Rows);
    const auto Row = [&Grid](const TFormula& F, int j) {
        const double Y = Grid.Y(j);
        double* Z = Grid.Z.data() + static_cast<std::size_t>(j) * Grid.Columns;
        for (int i = 0; i < Grid.Columns; ++i)
            Z[i] = F(Grid.X(i), Y);
    };
    const int Workers = std::min(Threads(), Grid.Rows) - 1;
    if (Workers <= 0) {
        for (int j = 0; j < Grid.Rows; ++j) {
            Row(*this, j);
            if (AfterRow) AfterRow();
        }
        return Grid;
    }
    // The rows are shared out to threads, each with a formula of its own (a compiled formula
    // keeps its x and y inside), and AfterRow runs here, in order, as each row is done.
    std::mutex Mutex;
    std::condition_variable RowDone;
    std::vector<char> Done(static_cast<std::size_t>(Grid.Rows), 0);
    std::atomic<int> Next = 0;
    std::atomic<bool> Stop = false;
    std::exception_ptr Failure;
    const auto Work = [&] {
        try {
            const TFormula Own(Text());
            for (int j = Next++; j < Grid.Rows && !Stop; j = Next++) {
                Row(Own, j);
                const std::lock_guard Lock(Mutex);
                Done[static_cast<std::size_t>(j)] = 1;
                RowDone.notify_all();
            }
        } catch (...) {
            const std::lock_guard Lock(Mutex);
            if (!Failure) Failure = std::current_exception();
            Stop = true;
            RowDone.notify_all();
        }
    };
    std::vector<std::thread> Pool;
    // Joined whatever happens here, AfterRow throwing included.
    struct TJoin {
        std::vector<std::thread>& Pool;
        std::atomic<bool>& Stop;
        ~TJoin() {
            Stop = true;
            for (std::thread& T : Pool)
                T.join();
        }
    } Join{Pool, Stop};
    for (int k = 0; k < Workers + 1; ++k)
        Pool.emplace_back(Work);
    for (int j = 0; j < Grid.Rows; ++j) {
        {
            std::unique_lock Lock(Mutex);
            RowDone.wait(Lock, [&] { return Done[static_cast<std::size_t>(j)] || Failure; });
            if (Failure) std::rethrow_exception(Failure);
        }
        if (AfterRow) AfterRow();
    }
    return Grid;
}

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
            Names.emplace_back(Text);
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
    bool Header = false;
    std::array<std::string, 3> HeaderNames;
    THeightGrid Grid; // for a file of three numbers a line, until its end: x y z, a row each
};

THeightTable ReadFrom(TByteSource& Source, std::string_view Name, std::optional<TRange> Range) {
    // The reader's buffers are too large for a stack frame that a window's pump may nest.
    const auto Reader = std::make_unique<THeightReader>(Source, Name, Range);
    return Reader->Read();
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
    CheckRange(Range.value_or(TRange{}));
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

// --- The surface shown --------------------------------------------------------------------------

TSurfaceSource::TSurfaceSource(TFormula Formula, TGridSize Size, TRange Range)
    : Size_(Size), Range_(Range), Name_(Formula.Text()) {
    CheckGridSize(Size);
    CheckRange(Range);
    Formula_ = std::make_shared<const TFormula>(std::move(Formula));
}

namespace {

// A picture of gaps alone would be blank: refused rather than drawn as if it were the surface.
void RefuseWithoutHeights(const THeightGrid& Grid) {
    if (HeightRange(Grid).Empty)
        throw TInputError("the surface has no finite height: nothing to draw");
}

} // namespace

TSurfaceSource::TSurfaceSource(THeightGrid Heights, std::string Name,
                               std::array<std::string, 3> AxisNames)
    : Name_(std::move(Name)), AxisNames_(std::move(AxisNames)) {
    RefuseWithoutHeights(Heights);
    const TSurfaceBox Box = FitIntoBuiltInBox(Heights);
    Heights_ = std::make_shared<const TFittedSurface>(TFittedSurface{std::move(Heights), Box});
}

std::string TSurfaceSource::Title() const {
    if (Formula_) return "z = " + Name_;
    return Name_;
}

TFittedSurface TSurfaceSource::Sampled(const THook& ColumnDone) const {
    TFittedSurface Surface{Formula_->Sample(Size_, Range_, ColumnDone), {}};
    RefuseWithoutHeights(Surface.Grid);
    Surface.Box = FitIntoBuiltInBox(Surface.Grid);
    return Surface;
}

std::shared_ptr<const TFittedSurface> TSurfaceSource::Fitted(const THook& ColumnDone) const {
    if (Heights_) return Heights_;
    if (Formula_) return std::make_shared<const TFittedSurface>(Sampled(ColumnDone));
    return std::make_shared<const TFittedSurface>(
        TFittedSurface{BuiltInHeights(ColumnDone), BuiltInBox()});
}

std::shared_ptr<const THeightGrid> TSurfaceSource::Heights(const THook& ColumnDone) const {
    const std::shared_ptr<const TFittedSurface> Surface = Fitted(ColumnDone);
    return {Surface, &Surface->Grid};
}

void TSurfaceSource::Draw(kernel::TCanvas& Canvas, const TSurfaceHooks& Hooks) const {
    if (Heights_) {
        DrawSurface(Canvas, Heights_->Grid, Hooks.LineDone, Hooks.ColumnDone);
    } else if (Formula_) {
        // This call's own grid: a call nested from ColumnDone has its own.
        const TFittedSurface Surface = Sampled(Hooks.ColumnDone);
        DrawSurface(Canvas, Surface.Grid, Hooks.LineDone, Hooks.ColumnDone);
    } else {
        DrawSurface(Canvas, Hooks);
    }
}

void TSurfaceSource::Draw(kernel::TFigureCanvas& Canvas, const TSurfaceStyle& Style,
                          const TSurfaceHooks& Hooks) const {
    if (Style.Plain() && !Style.View) return Draw(static_cast<kernel::TCanvas&>(Canvas), Hooks);
    // This call's own heights: a call nested from ColumnDone has its own.
    const std::shared_ptr<const TFittedSurface> Surface = Fitted(Hooks.ColumnDone);
    // The built-in surface's pump stays after each column of heights alone.
    const THook Waiting = BuiltIn() ? THook{} : Hooks.ColumnDone;
    DrawSurfacePicture(Canvas, Surface->Grid, Surface->Box, Style, Hooks.LineDone, Waiting);
}

} // namespace scenes
