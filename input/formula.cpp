#include "input/formula.h"

#include "input/text.h"

#include <muParser.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace wireplot::input {

using namespace detail;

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

THeightGrid TFormula::Sample(TGridSize Size, TRange Range, const std::function<void()>& AfterRow,
                             int Threads) const {
    CheckGridSize(Size);
    CheckRange(Range);
    THeightGrid Grid{Size.Columns, Size.Rows, Range.X0, Range.X1, Range.Y0, Range.Y1, {}};
    // Room, not heights: zeroing a large grid at once would hold back the first AfterRow, and a
    // Ctrl+C or a window's message with it, for as long as that takes. Rows are made as they
    // are reached; the storage stays where it is.
    const std::size_t Columns = static_cast<std::size_t>(Size.Columns);
    Grid.Z.reserve(Columns * static_cast<std::size_t>(Size.Rows));
    double* const Heights = Grid.Z.data();
    const auto Row = [&Grid, Heights, Columns](const TFormula& F, int j) {
        const double Y = Grid.Y(j);
        double* Z = Heights + static_cast<std::size_t>(j) * Columns;
        for (int i = 0; i < Grid.Columns; ++i)
            Z[i] = F(Grid.X(i), Y);
    };
    const auto Make = [&Grid, Columns](int Rows) {
        Grid.Z.resize(static_cast<std::size_t>(Rows) * Columns);
    };
    const int Workers = std::min(Threads, Grid.Rows) - 1;
    if (Workers <= 0) {
        for (int j = 0; j < Grid.Rows; ++j) {
            Make(j + 1);
            Row(*this, j);
            if (AfterRow) AfterRow();
        }
        return Grid;
    }
    // The rows are shared out to threads, each with a formula of its own (a compiled formula
    // keeps its x and y inside), and AfterRow runs here, in order, as each row is done. A
    // thread takes a row once it is made here, a few rows ahead of the one awaited.
    std::mutex Mutex;
    std::condition_variable Changed;
    std::vector<char> Done(static_cast<std::size_t>(Grid.Rows), 0);
    int Made = 0;
    std::atomic<int> Next = 0;
    std::atomic<bool> Stop = false;
    std::exception_ptr Failure;
    const auto Work = [&] {
        try {
            const TFormula Own(Text());
            for (int j = Next++; j < Grid.Rows && !Stop; j = Next++) {
                {
                    std::unique_lock Lock(Mutex);
                    Changed.wait(Lock, [&] { return Made > j || Stop; });
                    if (Stop) return;
                }
                Row(Own, j);
                const std::lock_guard Lock(Mutex);
                Done[static_cast<std::size_t>(j)] = 1;
                Changed.notify_all();
            }
        } catch (...) {
            const std::lock_guard Lock(Mutex);
            if (!Failure) Failure = std::current_exception();
            Stop = true;
            Changed.notify_all();
        }
    };
    std::vector<std::thread> Pool;
    // Joined whatever happens here, AfterRow throwing included.
    struct TJoin {
        std::vector<std::thread>& Pool;
        std::atomic<bool>& Stop;
        std::mutex& Mutex;
        std::condition_variable& Changed;
        ~TJoin() {
            {
                const std::lock_guard Lock(Mutex);
                Stop = true;
                Changed.notify_all();
            }
            for (std::thread& T : Pool)
                T.join();
        }
    } Join{Pool, Stop, Mutex, Changed};
    for (int k = 0; k < Workers + 1; ++k)
        Pool.emplace_back(Work);
    const int Ahead = 2 * (Workers + 1);
    for (int j = 0; j < Grid.Rows; ++j) {
        // Made outside the lock: the threads write only rows below Made meanwhile.
        if (const int Want = std::min(Grid.Rows, j + 1 + Ahead); Made < Want) {
            Make(Want);
            const std::lock_guard Lock(Mutex);
            Made = Want;
            Changed.notify_all();
        }
        {
            std::unique_lock Lock(Mutex);
            Changed.wait(Lock, [&] { return Done[static_cast<std::size_t>(j)] || Failure; });
            if (Failure) std::rethrow_exception(Failure);
        }
        if (AfterRow) AfterRow();
    }
    return Grid;
}

} // namespace wireplot::input
