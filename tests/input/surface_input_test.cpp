// Heights from formulas and files: known surfaces, gaps, every refusal with its words, standard
// input, bounded reading, and the fitting into the built-in surface's box.
#include "input/surface_input.h"
#include "plot/surface_source.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace wireplot;

namespace {

using namespace wireplot::input;
using namespace wireplot::scenes;
using wireplot::plot::TSurfaceSource;

// AsFile writes this quiet NaN in place of a gap's own value. to_chars may spell the sign of a
// NaN, and an undefined operation can leave either sign, so one constant keeps the spelling the
// same for each gap.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The message of the exception E that Action throws, or a note that it threw none.
template <class E> std::string MessageOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const E& Error) {
        // Just an exception that is an E ends up here. One of another type passes through and
        // fails the test as an uncaught exception, so a refusal of the wrong class cannot match by
        // its words alone.
        return Error.what();
    }
    // A plain string, so that a missing refusal shows up as an ordinary mismatch against the
    // expected words. The pipe test compares with it directly to show that reading succeeded.
    return "(nothing thrown)";
}

// The fixed name "heights.txt" becomes the prefix of the refusals, which is why the expected
// messages below begin with it. Without a Range the reader gets nullopt and settles the extent
// itself.
THeightGrid Read(const std::string& Text, std::optional<TRange> Range = std::nullopt) {
    std::istringstream In(Text);
    return ReadHeights(In, "heights.txt", Range);
}

std::string ReadRefusal(const std::string& Text) {
    return MessageOf<TInputError>([&] { Read(Text); });
}

// Same size, same range, same heights bit for bit, gaps in the same places.
void ExpectSameGrid(const THeightGrid& A, const THeightGrid& B) {
    // ASSERT_EQ leaves this helper, not the test that called it. Sizes are settled first because
    // the loops below index both grids with A's columns and rows, and a smaller B would be read
    // past its end.
    ASSERT_EQ(A.Columns, B.Columns);
    ASSERT_EQ(A.Rows, B.Rows);
    EXPECT_EQ(A.X0, B.X0);
    EXPECT_EQ(A.X1, B.X1);
    EXPECT_EQ(A.Y0, B.Y0);
    EXPECT_EQ(A.Y1, B.Y1);
    ASSERT_EQ(A.Z.size(), B.Z.size());
    for (int j = 0; j < A.Rows; ++j)
        for (int i = 0; i < A.Columns; ++i) {
            // NaN compares unequal to itself, so two matching gaps would fail a plain EXPECT_EQ.
            // When either side is a gap, the comparison is therefore of gap against gap; otherwise
            // the heights must be equal without tolerance.
            if (IsGap(A.At(i, j)) || IsGap(B.At(i, j)))
                EXPECT_EQ(IsGap(A.At(i, j)), IsGap(B.At(i, j))) << "at " << i << ", " << j;
            else
                EXPECT_EQ(A.At(i, j), B.At(i, j)) << "at " << i << ", " << j;
        }
}

// A grid as a file: shortest round-trip spelling, gaps as "nan".
std::string AsFile(const THeightGrid& Grid) {
    // The comment line at the top also makes each reading of this text pass over a comment before
    // the first row.
    std::string Text = "# written by the test\n";
    for (int j = 0; j < Grid.Rows; ++j) {
        for (int i = 0; i < Grid.Columns; ++i) {
            // The shortest round-trip form of a double takes at most 24 characters, as in
            // -2.2250738585072014e-308, so 32 leave room and the error code of to_chars goes
            // unchecked. No terminator is written; the text ends at End.ptr.
            std::array<char, 32> Number{};
            const double Z = Grid.At(i, j);
            const auto End = IsGap(Z) ? std::to_chars(Number.data(), Number.data() + 32, NaN)
                                      : std::to_chars(Number.data(), Number.data() + 32, Z);
            Text.append(Number.data(), End.ptr);
            Text += i + 1 < Grid.Columns ? ", " : "\n";
        }
    }
    return Text;
}

// --- Grid and range --------------------------------------------------------------------------

TEST(GridSize, ParsesOneSideOrBoth) {
    // A single number stands for both sides. The limits 2 and 4000 are themselves allowed, and
    // 2x4000 takes one of each, so the bounds apply to each side separately.
    const struct {
        const char* Text;
        int Columns, Rows;
    } Cases[] = {{"41", 41, 41},
                 {"2", 2, 2},
                 {"4000", 4000, 4000},
                 {"100x50", 100, 50},
                 {"2x4000", 2, 4000}};
    for (const auto& Case : Cases) {
        const TGridSize Size = ParseGridSize(Case.Text);
        EXPECT_EQ(Size.Columns, Case.Columns) << Case.Text;
        EXPECT_EQ(Size.Rows, Case.Rows) << Case.Text;
    }
}

TEST(GridSize, RefusesOutOfBoundsAndMalformed) {
    // Two kinds of message: sides that were read as numbers are shown as 1x1, while 99999999999,
    // which does not fit a 32-bit int, is quoted as typed. The line break in "4\n1" comes back as
    // \x0a, which keeps the message on one line.
    const struct {
        const char* Text;
        const char* Message;
    } Cases[] = {
        {"1", "grid 1x1 is out of bounds: each side needs 2 to 4000 points"},
        {"4001", "grid 4001x4001 is out of bounds: each side needs 2 to 4000 points"},
        {"10x1", "grid 10x1 is out of bounds: each side needs 2 to 4000 points"},
        {"0x10", "grid 0x10 is out of bounds: each side needs 2 to 4000 points"},
        {"99999999999", "grid \"99999999999\" is out of bounds: each side needs 2 to 4000 points"},
        {"-5", "grid \"-5\" is not N or NxM"},
        {"", "grid \"\" is not N or NxM"},
        {"abc", "grid \"abc\" is not N or NxM"},
        {"10x", "grid \"10x\" is not N or NxM"},
        {"10x10x10", "grid \"10x10x10\" is not N or NxM"},
        {"41 ", "grid \"41 \" is not N or NxM"},
        {"4\n1", "grid \"4\\x0a1\" is not N or NxM"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MessageOf<TInputError>([&] { ParseGridSize(Case.Text); }), Case.Message)
            << Case.Text;
}

TEST(Range, ParsesFourNumbers) {
    // Covers a sign on either side, both cases of the exponent letter and a leading plus, which
    // std::from_chars by itself does not accept.
    const TRange R = ParseRange("-1.5:+2,1e-3:2E3");
    EXPECT_EQ(R.X0, -1.5);
    EXPECT_EQ(R.X1, 2.0);
    EXPECT_EQ(R.Y0, 0.001);
    EXPECT_EQ(R.Y1, 2000.0);
}

TEST(Range, RefusesOutOfBoundsAndMalformed) {
    const std::string Bounds = " is out of bounds: it needs finite X0 != X1 and Y0 != Y1";
    // Finite ends are not enough. From -1e308 to 1e308 the width would be 2e308, beyond the
    // largest double of about 1.8e308, so it would become infinite and spoil the steps computed
    // from it; such a range gets a message of its own that names the axis.
    const struct {
        const char* Text;
        std::string Message;
    } Cases[] = {
        {"2:2,0:1", "range \"2:2,0:1\"" + Bounds},
        {"0:1,1:1", "range \"0:1,1:1\"" + Bounds},
        {"nan:1,0:1", "range \"nan:1,0:1\"" + Bounds},
        {"0:inf,0:1", "range \"0:inf,0:1\"" + Bounds},
        {"-1e308:1e308,0:1",
         "range \"-1e308:1e308,0:1\": x runs from -1e+308 to 1e+308, too far apart to compute "
         "with"},
        {"0:1,-1e308:1e308",
         "range \"0:1,-1e308:1e308\": y runs from -1e+308 to 1e+308, too far apart to compute "
         "with"},
        {"0:1", "range \"0:1\" is not X0:X1,Y0:Y1"},
        {"0:1,2", "range \"0:1,2\" is not X0:X1,Y0:Y1"},
        {"a:b,c:d", "range \"a:b,c:d\" is not X0:X1,Y0:Y1"},
        {"0:1,0:1,0:1", "range \"0:1,0:1,0:1\" is not X0:X1,Y0:Y1"},
        {"0 :1,0:1", "range \"0 :1,0:1\" is not X0:X1,Y0:Y1"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MessageOf<TInputError>([&] { ParseRange(Case.Text); }), Case.Message)
            << Case.Text;
    // A falling range is read as given.
    const TRange Falling = ParseRange("2:-2,1:0");
    EXPECT_EQ(Falling.X0, 2.0);
    EXPECT_EQ(Falling.X1, -2.0);
    EXPECT_EQ(Falling.Y0, 1.0);
    EXPECT_EQ(Falling.Y1, 0.0);
}

TEST(Range, AFallingRangeReadsAMatrixAsGivenThePictureOfItFlipped) {
    std::istringstream Given("1 2 3\n4 5 6\n"), Flipped("6 5 4\n3 2 1\n");
    // Both axes fall here, 3 to 0 and 1 to -1. The reader stores rising axes and turns the heights
    // to match: columns and rows are both reversed, which for the row-by-row vector means 1 2 3 4
    // 5 6 becomes 6 5 4 3 2 1. ParseRange itself leaves the ends in the order given.
    const THeightGrid A = ReadHeights(Given, "given", TRange{3, 0, 1, -1});
    const THeightGrid B = ReadHeights(Flipped, "flipped", TRange{0, 3, -1, 1});
    EXPECT_EQ(A.X0, 0.0);
    EXPECT_EQ(A.Y0, -1.0);
    EXPECT_EQ(A.Z, B.Z);
    EXPECT_EQ(A.Z, (std::vector<double>{6, 5, 4, 3, 2, 1}));
}

TEST(Grid, CoordinatesComeFromTheIndexLikeTheBuiltInSurface) {
    // The empty braces stand for the default range, -2 to 2 on both axes, so 41 points give a step
    // of 4 / 40 = 0.1.
    const THeightGrid Grid = TFormula("0").Sample({41, 41}, {});
    for (int i = 0; i < 41; ++i) {
        // Exact equality holds if the coordinate is index times step plus start. Adding the step
        // again and again would gather rounding errors and miss these values in the last bits.
        EXPECT_EQ(Grid.X(i), i * 0.1 + -2.0) << i;
        EXPECT_EQ(Grid.Y(i), i * 0.1 + -2.0) << i;
    }
    const THeightGrid BuiltIn = BuiltInHeights();
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(BuiltIn.X(i), Grid.X(i));
}

// --- Formulas --------------------------------------------------------------------------------

TEST(Formula, GivesKnownHeights) {
    // Each formula is paired with the same expression in C++. The pairs also pin down how
    // operators bind: -x^2 is -(x^2), and 2^3^2 groups from the right as 2^9 = 512, where grouping
    // from the left would give 8^2 = 64.
    const struct {
        const char* Text;
        double (*Expected)(double, double);
    } Cases[] = {
        {"2*x - 3*y + 1", [](double x, double y) { return 2 * x - 3 * y + 1; }},
        {"x^2 - y^2", [](double x, double y) { return x * x - y * y; }},
        {"x*y", [](double x, double y) { return x * y; }},
        {"-x^2", [](double x, double) { return -(x * x); }},
        {"2^3^2 + 0*x", [](double, double) { return 512.0; }},
        {"sin(x)*cos(y) + tan(x/4)",
         [](double x, double y) { return std::sin(x) * std::cos(y) + std::tan(x / 4); }},
        {"exp(-(x^2+y^2)) + sqrt(abs(x)) + log(1+y^2)",
         [](double x, double y) {
             return std::exp(-(x * x + y * y)) + std::sqrt(std::fabs(x)) + std::log(1 + y * y);
         }},
        {"atan2(y, x)", [](double x, double y) { return std::atan2(y, x); }},
        {"pi*x + _e", [](double x, double) { return 3.141592653589793 * x + 2.718281828459045; }},
        {"floor(x) + ceil(y) + mod(x, 0.7) + pow(2, y) + hypot(x, y)",
         [](double x, double y) {
             // mod follows fmod, so the result takes the sign of the first argument: mod(-2, 0.7)
             // is -0.6 and not 0.1.
             return std::floor(x) + std::ceil(y) + std::fmod(x, 0.7) + std::pow(2, y) +
                    std::hypot(x, y);
         }},
        {"x < 0 ? -1 : 1", [](double x, double) { return x < 0 ? -1.0 : 1.0; }},
        {"min(x, y, 0.5) + max(x, y) + log10(100) + log2(8)",
         [](double x, double y) {
             // The 5.0 is log10(100) + log2(8) = 2 + 3. min takes three arguments here, so it is
             // not limited to two.
             return std::min({x, y, 0.5}) + std::max(x, y) + 5.0;
         }},
    };
    // The axes differ in both range and number of points, so swapping x with y or columns with
    // rows would give wrong heights instead of passing unnoticed.
    const TRange Range{-2.0, 2.0, -1.0, 3.0};
    for (const auto& Case : Cases) {
        const THeightGrid Grid = TFormula(Case.Text).Sample({5, 7}, Range);
        ASSERT_EQ(Grid.Columns, 5);
        ASSERT_EQ(Grid.Rows, 7);
        for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 5; ++i) {
                const double x = i * 1.0 - 2.0, y = j * (4.0 / 6) - 1.0;
                const double Want = Case.Expected(x, y);
                // The tolerance is about 1e-12 absolute near zero and relative for large values.
                // It leaves room for a parser that multiplies or raises to powers in another order
                // than the C++ expression does.
                EXPECT_NEAR(Grid.At(i, j), Want, 1e-12 * (1 + std::fabs(Want)))
                    << Case.Text << " at x = " << x << ", y = " << y;
            }
    }
}

TEST(Formula, TheBuiltInFormulaGivesTheBuiltInHeightsWithAGapAtTheOrigin) {
    const THeightGrid Grid = TFormula("x*y*(x^2-y^2)/(x^2+y^2)").Sample({41, 41}, {});
    const THeightGrid BuiltIn = BuiltInHeights();
    for (int j = 0; j < 41; ++j)
        for (int i = 0; i < 41; ++i) {
            // Point 20, 20 is x = y = 0, where the formula divides 0 by 0 and leaves a gap, while
            // the built-in surface stores 0 there. At the other points both must agree exactly.
            if (i == 20 && j == 20)
                EXPECT_TRUE(IsGap(Grid.At(i, j)));
            else
                EXPECT_EQ(Grid.At(i, j), BuiltIn.At(i, j)) << i << ", " << j;
        }
}

TEST(Formula, UndefinedAndInfinitePointsAreGaps) {
    // Over -2..2 in 5 points x is -2, -1, 0, 1, 2.
    const struct {
        const char* Text;
        // The expected gaps follow from x alone: log(0) is infinite and log(-1) undefined, so both
        // are gaps. In the overflow case x = -2 gives 1e308 * 10^0, still finite, and x = -1
        // already gives 1e309, which is infinite.
        std::array<bool, 5> Gap; // by x index
    } Cases[] = {
        {"1/x", {false, false, true, false, false}},
        {"log(x)", {true, true, true, false, false}},
        {"sqrt(x)", {true, true, false, false, false}},
        {"x/x", {false, false, true, false, false}},
        {"1e308*10^(x+2)", {false, true, true, true, true}},
        {"y", {false, false, false, false, false}},
    };
    for (const auto& Case : Cases) {
        const THeightGrid Grid = TFormula(Case.Text).Sample({5, 3}, {});
        // The same pattern is expected in each of the three rows, since no formula here has a gap
        // that depends on y. The last case, plain y, shows that ordinary points are left alone.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(IsGap(Grid.At(i, j)), Case.Gap[i]) << Case.Text << " at " << i;
        for (const double Z : Grid.Z)
            EXPECT_TRUE(IsGap(Z) || std::isfinite(Z)) << Case.Text;
    }
}

TEST(Formula, RefusalsNameTheFaultAndWhere) {
    // Positions start at 1 and count characters, not bytes: in the case with the two-byte ö the
    // '=' is the sixth character but the seventh byte. A text that ends too early is reported one
    // past its last character, so "x +" gives 4. Numbers too small for a double are refused just
    // like those too large.
    const struct {
        const char* Text;
        const char* Message;
    } Cases[] = {
        {"z + 1", "formula: unknown variable \"z\" at character 1 (the variables are x and y)"},
        {"x + foo(y)", "formula: unknown function \"foo\" at character 5"},
        {"2 * sin", "formula: function \"sin\" at character 5 needs its arguments in parentheses"},
        {"x +", "formula does not parse at character 4: it ends too early"},
        {"sin(x", "formula does not parse at character 6: a ')' is missing"},
        {"x)", "formula does not parse at character 2: unexpected parenthesis"},
        {"sin(x, y)", "formula does not parse at character 9: too many arguments for \"sin\""},
        {"atan2(x)", "formula does not parse at character 8: too few arguments for \"atan2\""},
        {"x y", "formula does not parse at character 3: unexpected variable \"y\" found"},
        {"x = 1", "formula does not parse at character 3: '=' assigns; compare with =="},
        {"x, y", "formula gives 2 values separated by commas; it needs one"},
        {"1e400 * x", "formula: number out of range at character 1: \"1e400\""},
        {"x * 1.5E-400", "formula: number out of range at character 5: \"1.5E-400\""},
        {"h\xc3\xb6he = x", "formula does not parse at character 6: '=' assigns; compare with =="},
        {"\xce\xb1 * 1e400", "formula: number out of range at character 5: \"1e400\""},
        {"x + \xce\xb1\xce\xb2",
         "formula does not parse at character 5: unexpected \"\xce\xb1\xce\xb2\""},
        {"", "formula is empty"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MessageOf<TInputError>([&] { TFormula F(Case.Text); }), Case.Message)
            << Case.Text;
    // The parser would stop at a NUL and draw x under the title "z = x +y".
    EXPECT_EQ(MessageOf<TInputError>([] { TFormula F(std::string_view("x\0+y", 4)); }),
              "formula holds a NUL character at character 2");
    // The length 4 has to be given, since a string_view made from the bare literal would end at
    // the NUL. The NUL is the fourth byte but the third character, because the Greek letter takes
    // two bytes.
    EXPECT_EQ(MessageOf<TInputError>([] { TFormula F(std::string_view("\xce\xb1+\0", 4)); }),
              "formula holds a NUL character at character 3");
}

TEST(AxisExtent, RefusalsNameTheValueAtFault) {
    const double Inf = std::numeric_limits<double>::infinity();
    // The second argument below is 3 points, so a list holds either two ends or three coordinates.
    // Of three coordinates the first and last are the ends, which is why {2, 5, 2} runs from 2 to
    // 2; four values fit neither form. The pair 1e308, -1e308 is also too far apart, but the wrong
    // order is what gets reported.
    const struct {
        std::vector<double> Values;
        const char* Message;
    } Cases[] = {
        {{0, Inf}, "x runs from 0 to inf; it must be finite"},
        {{-Inf, 1, 2}, "x runs from -inf to 2; it must be finite"},
        {{-1e308, 1e308}, "x runs from -1e+308 to 1e+308, too far apart to compute with"},
        {{1e308, -1e308}, "x runs from 1e+308 to -1e+308; it must increase"},
        {{1, 1}, "x runs from 1 to 1; its ends must differ"},
        {{0, 1e-320}, "x runs from 0 to 1e-320, too close together to compute with"},
        {{1e15, 1e15 + 1},
         "x runs from 1e+15 to 1000000000000001, too close together to compute with"},
        {{2, 5, 2}, "x runs from 2 to 2; its ends must differ"},
        {{0, 1, 2, 3}, "x has 4 values for 3 points: give 3 coordinates or (first, last)"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MessageOf<TInputError>([&] { AxisExtent(Case.Values, 3, "x"); }), Case.Message);
    // A huge extent is accepted as long as its width, here 2e300, is still a finite double.
    EXPECT_EQ(AxisExtent(std::vector<double>{-1e300, 1e300}, 3, "x"),
              (std::array<double, 2>{-1e300, 1e300}));
}

TEST(Formula, RefusesAGridOrRangeOutOfBounds) {
    const TFormula F("x");
    EXPECT_EQ(MessageOf<TInputError>([&] {
                  F.Sample({1, 41}, {});
              }),
              "grid 1x41 is out of bounds: each side needs 2 to 4000 points");
    EXPECT_EQ(MessageOf<TInputError>([&] {
                  // Here y falls from 1 to 0. ParseRange accepts a falling range and ReadHeights
                  // turns the matrix, but Sample insists on rising ends. No text is quoted in the
                  // message because the range came as numbers.
                  F.Sample({41, 41}, {0, 1, 1, 0});
              }),
              "range is out of bounds: it needs finite X0 < X1 and Y0 < Y1");
    EXPECT_EQ(MessageOf<TInputError>([&] {
                  F.Sample({41, 41}, {-1e308, 1e308, 0, 1});
              }),
              "range: x runs from -1e+308 to 1e+308, too far apart to compute with");
}

TEST(Formula, CallsBackAfterEveryRowAndMayBeReenteredThere) {
    const TFormula F("x + 10*y");
    int Rows = 0;
    const THeightGrid Grid = F.Sample({3, 4}, {0, 2, 0, 3}, [&] {
        ++Rows;
        // A nested sampling of the same formula, as a window's pump may start.
        const THeightGrid Inner = F.Sample({2, 2}, {5, 6, 7, 8});
        // The inner grid's last point is x = 6, y = 8, so 6 + 10 * 8 = 86.
        EXPECT_EQ(Inner.At(1, 1), 86.0);
    });
    EXPECT_EQ(Rows, 4);
    // Checked after the nested samplings have run. Had an inner call left its own x and y behind
    // for the outer one, the rows computed after the first callback would be wrong.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Grid.At(i, j), i + 10.0 * j);
}

// --- Files -----------------------------------------------------------------------------------

TEST(HeightFile, GivesKnownHeightsWithRowsAlongY) {
    // A plane z = x + 10 y over 0:2,0:1: three columns along x, two rows along y.
    const THeightGrid Grid = Read("0 1 2\n10 11 12\n", TRange{0, 2, 0, 1});
    ASSERT_EQ(Grid.Columns, 3);
    ASSERT_EQ(Grid.Rows, 2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            // The first line of the file is row 0, the lowest y, and numbers within a line go up
            // in x. The height 12, for example, belongs to x = 2, y = 1.
            EXPECT_EQ(Grid.At(i, j), Grid.X(i) + 10 * Grid.Y(j));
        }
}

TEST(HeightFile, TakesEverySpellingOfTheLayout) {
    // Each text must give the same four heights. Between them they cover a missing last line
    // break, CR LF endings, blank and comment lines before, between and after rows, a byte-order
    // mark, signs and exponents, and different separators within one file.
    const char* Texts[] = {
        "1 -2\n3 4\n",
        "1,-2\n3,4",
        "1\t-2\r\n3\t4\r\n",
        "  1 ,  -2  \n\n\n 3,4 # a comment\n",
        "# heights\n\n1 -2 # first\n   \n# between\n3 4\n# end",
        "\xef\xbb\xbf+1 -2e0\n0.3e1 4.000\n",
        "1, -2\n3 4\n",
    };
    for (const char* Text : Texts) {
        const THeightGrid Grid = Read(Text);
        ASSERT_EQ(Grid.Columns, 2) << Text;
        ASSERT_EQ(Grid.Rows, 2) << Text;
        EXPECT_EQ(Grid.Z, (std::vector<double>{1, -2, 3, 4})) << Text;
    }
}

// From a pipe, a read returns what has come so far: the byte-order mark may come in pieces.
TEST(HeightFile, TakesEverySpellingFromAPipeThatDeliversAByteAtATime) {
    // The literal is split after the byte-order mark because a hex escape takes in as many hex
    // digits as follow: "\xbf1" would be read as one oversized escape, not as a byte and the digit
    // 1.
    const char* Texts[] = {"\xef\xbb\xbf"
                           "1 -2\n3 4\n",
                           "1 -2\n3 4\n",
                           "\xef\xbb\xbf"
                           "1,-2\n3,4"};
    for (const char* Text : Texts) {
        int Pipe[2];
        ASSERT_EQ(pipe(Pipe), 0);
        // Writes from a second thread, as the reader is to find the pipe partly filled. It
        // captures the descriptor by value and is joined before the loop goes on to the next pipe.
        std::thread Writer([Text, In = Pipe[1]] {
            for (const char* c = Text; *c; ++c) {
                (void)!write(In, c, 1);
                // The pause lets the reader wake between bytes, so the three bytes of the mark
                // tend to come in separate reads.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // The reader sees the end of the input once the last writing descriptor is closed;
            // without this close it would wait forever and the test would hang.
            close(In);
        });
        THeightGrid Grid;
        // MessageOf keeps a TInputError from leaving this scope while Writer is still joinable,
        // since destroying a joinable std::thread ends the whole program.
        const std::string Message = MessageOf<TInputError>(
            [&] { Grid = ReadHeightsFile("/proc/self/fd/" + std::to_string(Pipe[0])); });
        // Join first, close second: Pipe[0] keeps the pipe open for reading even if
        // ReadHeightsFile gives up early. Without any reader left, the next write would raise
        // SIGPIPE and kill the test program.
        Writer.join();
        close(Pipe[0]);
        EXPECT_EQ(Message, "(nothing thrown)") << Text;
        EXPECT_EQ(Grid.Z, (std::vector<double>{1, -2, 3, 4})) << Text;
    }
}

TEST(HeightFile, NaNAndInfinityAreGaps) {
    const THeightGrid Grid = Read("nan 1 inf\n-inf NaN Infinity\n2 -nan 3\n");
    // Listed row by row, as Z is stored. The spellings vary in case, in length and in sign, and
    // both infinities count as gaps just as NaN does.
    const bool Gaps[] = {true, false, true, true, true, true, false, true, false};
    ASSERT_EQ(Grid.Z.size(), 9u);
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_EQ(IsGap(Grid.Z[k]), Gaps[k]) << k;
}

TEST(HeightFile, RefusalsNameTheLineAndColumn) {
    const struct {
        // A std::string and not a char pointer, because one text contains a NUL and gives its
        // length, 8. Lines are counted with comments and blanks included, and a column is a field,
        // not a character. An empty field between or after commas counts towards the row's length,
        // so "1,,2" and "1,2," both set it to 3.
        std::string Text;
        const char* Message;
    } Cases[] = {
        {"", "heights.txt: no heights: the input is empty or holds only comments and blank lines"},
        {"# nothing\n\n  \n",
         "heights.txt: no heights: the input is empty or holds only comments and blank lines"},
        {"1 2\n", "heights.txt: 1 row of heights; at least 2 rows are needed"},
        {"1\n2\n", "heights.txt: line 1 has 1 number; a row needs at least 2"},
        {"1 2\n# c\n3\n", "heights.txt: line 3 has 1 number, the first row 2"},
        {"1 2 3\n4 5\n", "heights.txt: line 2 has 2 numbers, the first row 3"},
        {"1 2\n3 4 5\n", "heights.txt: line 2 has more numbers than the first row (2)"},
        {"1 2\n3 x\n", "heights.txt: line 2, column 2: not a number: \"x\""},
        {"1 2\n3 4x\n", "heights.txt: line 2, column 2: not a number: \"4x\""},
        {"1 2\n3 0x10\n", "heights.txt: line 2, column 2: not a number: \"0x10\""},
        {"1 2\n3 4;\n", "heights.txt: line 2, column 2: not a number: \"4;\""},
        {"1 2\n3 $(rm)\n", "heights.txt: line 2, column 2: not a number: \"$(rm)\""},
        {std::string("1 2\n3 \0\n", 8), "heights.txt: line 2, column 2: not a number: \"\\x00\""},
        {"1,,2\n3,4\n", "heights.txt: line 2 has 2 numbers, the first row 3"},
        {",1,2\n", "heights.txt: no rows of heights under the header"},
        {"1,2,\n3,4\n", "heights.txt: line 2 has 2 numbers, the first row 3"},
        {"1 2\n3 1e999\n", "heights.txt: line 2, column 2: number out of range: \"1e999\""},
        {"1 2\n3 1e-400\n", "heights.txt: line 2, column 2: number out of range: \"1e-400\""},
        {"1 2\n3 " + std::string(2000, '7') + "\n",
         "heights.txt: line 2, column 2: not a number: "
         "\"7777777777777777777777777777777777777777...\" is too long"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ReadRefusal(Case.Text), Case.Message) << Case.Text;
}

TEST(HeightFile, TheSameSurfaceAsFormulaAndAsFileGivesTheSameGrid) {
    const struct {
        const char* Formula;
        TGridSize Size;
        // The third case crosses y = 0 in row 4 of 9, where the division leaves a whole row of
        // gaps; they must survive being written as nan and read back.
        TRange Range;
    } Cases[] = {
        {"x*y*(x^2-y^2)/(x^2+y^2)", {41, 41}, {}},
        {"x^2 - y^2", {7, 5}, {0, 3, -1, 1}},
        {"sin(3*x)/y + 1e-300*x", {13, 9}, {-1, 1, -2, 2}},
    };
    for (const auto& Case : Cases) {
        const THeightGrid FromFormula = TFormula(Case.Formula).Sample(Case.Size, Case.Range);
        SCOPED_TRACE(Case.Formula);
        // The file holds heights alone, so the range has to be handed to the reader again. Exact
        // equality is possible because to_chars writes enough digits to get the same double back.
        ExpectSameGrid(Read(AsFile(FromFormula), Case.Range), FromFormula);
    }
}

// Lends out Limit bytes of one endless pattern, counting what was taken.
class TEndlessText : public std::streambuf {
public:
    TEndlessText(std::string Head, std::string Pattern, std::size_t Limit)
        : Head(std::move(Head)), Pattern(std::move(Pattern)), Limit(Limit) {}
    // Public so that tests can see how far the reader went. It counts the bytes handed over in
    // chunks, including those the stream has buffered but the reader has not looked at yet.
    std::size_t Taken = 0;

protected:
    int_type underflow() override {
        // Called when the current chunk is used up. Since Taken is below Limit from here on, the
        // chunk built next holds at least one byte, which the return value depends on.
        if (Taken >= Limit) return traits_type::eof();
        Chunk.clear();
        // The first chunk carries the whole Head, as Taken is 0 then. Later chunks consist of the
        // pattern alone, provided Head is shorter than a chunk.
        if (Taken < Head.size()) Chunk = Head.substr(Taken);
        // Whole patterns are appended, so a chunk may run a little past 4096 bytes. In return the
        // next chunk can start at the beginning of the pattern without a break at the seam.
        while (Chunk.size() < 4096)
            Chunk += Pattern;
        // Cuts the last chunk so that Taken ends exactly at Limit. The test of huge comments and
        // blanks compares the two for equality.
        if (Chunk.size() > Limit - Taken) Chunk.resize(Limit - Taken);
        Taken += Chunk.size();
        // The stream reads straight from Chunk's storage. Chunk is a member for that reason: it
        // must stay alive and unchanged until the next call.
        setg(Chunk.data(), Chunk.data(), Chunk.data() + Chunk.size());
        // to_int_type keeps a byte of 0x80 or above from turning negative and being taken for the
        // end of the input.
        return traits_type::to_int_type(Chunk[0]);
    }

private:
    std::string Head, Pattern, Chunk;
    std::size_t Limit;
};

TEST(HeightFile, AnEndlessLineOrFileIsRefusedAsItStreams) {
    // Nothing of this size is ever held in memory, as the text is made in chunks of about 4 KB.
    // Starting from std::size_t matters: 10 << 30 does not fit an int.
    constexpr std::size_t TenGigabytes = std::size_t{10} << 30;
    const struct {
        const char* Head;
        const char* Pattern;
        const char* Message;
    } Cases[] = {
        {"", "1 ", "endless: line 1 has more than 4000 numbers"},
        {"1 2 3\n", "4 ", "endless: line 2 has more numbers than the first row (3)"},
        {"", "1 2\n", "endless: more than 4000 rows of heights (line 4001)"},
        {"1 2\n", "7",
         "endless: line 2, column 1: not a number: "
         "\"7777777777777777777777777777777777777777...\" is too long"},
    };
    for (const auto& Case : Cases) {
        TEndlessText Text(Case.Head, Case.Pattern, TenGigabytes);
        std::istream In(&Text);
        // The longest way to a refusal is the third case, 4001 rows of 4 bytes, or 16004 bytes.
        // With the allowance of two 65536-byte blocks for reading ahead, the limit checked below
        // is 147076 bytes out of ten gigabytes.
        EXPECT_EQ(MessageOf<TInputError>([&] { ReadHeights(In, "endless"); }), Case.Message);
        // Refused after what it takes to see the fault, plus one read ahead.
        EXPECT_LT(Text.Taken, 4001u * 4 + 2 * 65536) << Case.Pattern;
    }
}

TEST(HeightFile, AHugeCommentOrRunOfBlanksStreamsBy) {
    for (const char* Pattern : {" ", "# a comment that never ends "}) {
        // The comment pattern holds no line break, so all that follows the head is one comment.
        // Its head has a single row, and the shortage can be reported only at the end of the
        // input. The run of blanks follows two complete rows and so ends in a valid grid.
        TEndlessText Text(std::string("1 2\n") + (Pattern[0] == '#' ? "" : "3 4\n"), Pattern,
                          std::size_t{64} << 20);
        std::istream In(&Text);
        if (Pattern[0] == '#') {
            EXPECT_EQ(MessageOf<TInputError>([&] { ReadHeights(In, "long"); }),
                      "long: 1 row of heights; at least 2 rows are needed");
        } else {
            const THeightGrid Grid = ReadHeights(In, "long");
            EXPECT_EQ(Grid.Rows, 2);
        }
        // All 64 MB were taken in both cases: neither a long comment nor a long run of blanks is
        // refused for its length or ends the reading early.
        EXPECT_EQ(Text.Taken, std::size_t{64} << 20);
    }
}

// A stream whose reading fails, as a disk error does.
class TFailingText : public std::streambuf {
protected:
    // The read functions of std::istream catch what a buffer throws and set badbit. They pass the
    // exception on if the stream's exceptions() mask includes badbit. The test below goes through
    // both ways.
    int_type underflow() override { throw std::ios_base::failure("disk error"); }
};

TEST(HeightFile, AFailingStreamIsAReadErrorNotBadInput) {
    TFailingText Text;
    std::istream In(&Text);
    EXPECT_EQ(MessageOf<TReadError>([&] { ReadHeights(In, "broken"); }), "cannot read broken");
    TFailingText Throwing;
    std::istream Strict(&Throwing);
    // With this mask a failed read throws out of the stream instead of just marking it. The caller
    // must still get a TReadError with the same wording, not a std::ios_base::failure.
    Strict.exceptions(std::ios_base::badbit);
    EXPECT_EQ(MessageOf<TReadError>([&] { ReadHeights(Strict, "strict"); }), "cannot read strict");
}

TEST(HeightFile, AFileThatCannotBeReadIsAReadError) {
    EXPECT_EQ(MessageOf<TReadError>([] { ReadHeightsFile("/nonexistent/heights.txt"); }),
              "cannot open /nonexistent/heights.txt: No such file or directory");
    // On Linux a directory can be opened for reading, and the failure comes with the first read.
    // Hence "cannot read" here and "cannot open" for the path that does not exist.
    EXPECT_EQ(MessageOf<TReadError>([] { ReadHeightsFile("/"); }), "cannot read /: Is a directory");
}

class TTemporaryFile {
public:
    explicit TTemporaryFile(const std::string& Text) {
        // mkstemp replaces the six X in Path with the name it chose, in place. Path already has
        // its value here, because members are initialised before the constructor's body runs, even
        // those declared further down.
        const int Descriptor = ::mkstemp(Path.data());
        // EXPECT and not ASSERT: a fatal assertion returns from its function with a value, which a
        // constructor does not allow.
        EXPECT_GE(Descriptor, 0);
        EXPECT_EQ(::write(Descriptor, Text.data(), Text.size()), static_cast<ssize_t>(Text.size()));
        ::close(Descriptor);
    }
    ~TTemporaryFile() { ::unlink(Path.c_str()); }
    std::string Path = ::testing::TempDir() + "heightsXXXXXX";
};

TEST(HeightFile, ReadsAFileByName) {
    const TTemporaryFile File("1 2 3\n4 5 6\n");
    const THeightGrid Grid = ReadHeightsFile(File.Path, TRange{0, 1, 0, 1});
    EXPECT_EQ(Grid.Z, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Grid.Columns, 3);
    const TTemporaryFile Bad("1 2 3\n4 5\n");
    EXPECT_EQ(MessageOf<TInputError>([&] { ReadHeightsFile(Bad.Path); }),
              Bad.Path + ": line 2 has 2 numbers, the first row 3");
}

// Standard input replaced by a file for the length of one reading.
class TStandardInputFrom {
public:
    explicit TStandardInputFrom(const std::string& Path)
        : Saved(::dup(STDIN_FILENO)), File(::open(Path.c_str(), O_RDONLY)) {
        ::dup2(File, STDIN_FILENO);
    }
    ~TStandardInputFrom() {
        ::dup2(Saved, STDIN_FILENO);
        ::close(Saved);
        ::close(File);
    }

private:
    // The order matters: members are initialised as declared, so standard input is duplicated
    // before the file is opened.
    int Saved, File;
};

TEST(HeightFile, DashReadsStandardInput) {
    const TTemporaryFile Good("1 2\n3 4\n");
    {
        const TStandardInputFrom In(Good.Path);
        // The block ends right after this, which restores standard input before the second half of
        // the test redirects it again. The second reading must start afresh although the first one
        // reached the end of its input.
        EXPECT_EQ(ReadHeightsFile("-").Z, (std::vector<double>{1, 2, 3, 4}));
    }
    const TTemporaryFile Bad("1 2\n3 four\n");
    // Declared after Bad and so destroyed before it: standard input is restored first, then the
    // file is removed.
    const TStandardInputFrom In(Bad.Path);
    EXPECT_EQ(MessageOf<TInputError>([] { ReadHeightsFile("-"); }),
              "standard input: line 2, column 2: not a number: \"four\"");
}

TEST(HeightFile, RefusesARangeOutOfBoundsBeforeReading) {
    EXPECT_EQ(MessageOf<TInputError>([] {
                  // The matrix itself is valid, so the refusal can come only from the range, where
                  // X0 equals X1.
                  Read("1 2\n3 4\n", TRange{1, 1, 0, 1});
              }),
              "range is out of bounds: it needs finite X0 < X1 and Y0 < Y1");
}

// --- x y z columns ----------------------------------------------------------------------------

// The plane z = x + 10 y over x = 0, 0.5, 1, 1.5 and y = -1, 0, 1, with the point (1, 0) missing,
// as a matrix and as columns in several spellings and orders.
const char* const PlaneMatrix = "-10 -9.5 -9 -8.5\n0 0.5 nan 1.5\n10 10.5 11 11.5\n";
// A matrix carries no coordinates, so its extent is given here. The column files get none; the
// reader must find 0 to 1.5 and -1 to 1 from the points for the grids to match.
constexpr TRange PlaneRange{0, 1.5, -1, 1};

std::string PlaneColumns(bool Header, const char* Separator, bool ScanRows, bool Shuffled) {
    std::vector<std::string> Lines;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 4; ++i) {
            // Leaves out the point x = 1, y = 0. The reader must turn its absence into a gap,
            // matching the nan in the middle row of PlaneMatrix.
            if (i == 2 && j == 1) continue;
            const double X = i * 0.5, Y = j - 1.0;
            std::ostringstream Line;
            // The stream's default of six significant digits loses nothing, as the values are
            // short multiples of one half. For i = 3, j = 2 the line is 1.5, 1, 11.5, the last
            // height of the matrix.
            Line << X << Separator << Y << Separator << X + 10 * Y;
            Lines.push_back(Line.str());
        }
        if (ScanRows) Lines.push_back("");
    }
    // Reversed before the header is put in front, since a header must stay the first line. With
    // scan rows the reversed text also starts with a blank line.
    if (Shuffled) std::reverse(Lines.begin(), Lines.end());
    std::string Text = Header ? std::string("x") + Separator + "y" + Separator + "z\n" : "";
    for (const std::string& Line : Lines)
        Text += Line + "\n";
    return Text;
}

TEST(ColumnFile, ReadsTheSameGridAsTheMatrixAndDrawsTheSameLines) {
    const THeightGrid Matrix = Read(PlaneMatrix, PlaneRange);
    testsupport::TRecordingCanvas MatrixCanvas(400, 400);
    TSurfaceSource(Matrix, "plane").Draw(MatrixCanvas);
    // Makes sure that the reference picture has something in it; otherwise two empty drawings
    // would count as equal below.
    ASSERT_GT(MatrixCanvas.Lines.size(), 20u);

    // The loops run through 2 * 4 * 2 * 2 = 32 spellings of the same points. Those without a
    // header must be recognised as columns from the numbers alone.
    for (const bool Header : {false, true})
        for (const char* Separator : {" ", "\t", ",", " , "})
            for (const bool ScanRows : {false, true})
                for (const bool Shuffled : {false, true}) {
                    const std::string Text = PlaneColumns(Header, Separator, ScanRows, Shuffled);
                    SCOPED_TRACE(Text);
                    std::istringstream In(Text);
                    const THeightTable Table = ReadTable(In, "plane.csv");
                    EXPECT_EQ(Table.Layout, TLayout::Columns);
                    // Shows that the order of the lines does not matter: reversed points still end
                    // up in rows of rising y with x rising along each.
                    ExpectSameGrid(Table.Grid, Matrix);
                    testsupport::TRecordingCanvas Canvas(400, 400);
                    TSurfaceSource(Table.Grid, "plane").Draw(Canvas);
                    EXPECT_EQ(Canvas.Calls, MatrixCanvas.Calls);
                }
}

TEST(ColumnFile, AHeaderNamesTheAxes) {
    std::istringstream In("# scan 12\ndistance\tangle\theight\n0 0 1\n1 0 2\n0 1 3\n1 1 4\n");
    const THeightTable Table = ReadTable(In, "scan.tsv");
    EXPECT_EQ(Table.Layout, TLayout::Columns);
    EXPECT_EQ(Table.Names, (std::array<std::string, 3>{"distance", "angle", "height"}));
    EXPECT_EQ(Table.Grid.Z, (std::vector<double>{1, 2, 3, 4}));
    // Without a header, the names stay empty; a matrix has none.
    std::istringstream Plain("0 0 1\n1 0 2\n0 1 3\n1 1 4\n");
    EXPECT_EQ(ReadTable(Plain, "scan").Names, (std::array<std::string, 3>{}));
}

TEST(ColumnFile, AMatrixOfThreeColumnsStaysAMatrix) {
    // Heights that do not repeat their first two columns as a grid's points do.
    const char* Matrices[] = {
        "0 1 2\n10 11 12\n",
        "0.3 1.7 2.2\n1.1 0.4 0.9\n2.5 1.6 0.2\n3.3 2.1 1.2\n",
    };
    // Taken as points, the first text would be x = 0, y = 1 and x = 10, y = 11: no x and no y
    // comes twice, so nothing suggests a grid and the three columns remain heights.
    for (const char* Text : Matrices) {
        std::istringstream In(Text);
        const THeightTable Table = ReadTable(In, "m");
        EXPECT_EQ(Table.Layout, TLayout::Matrix) << Text;
        EXPECT_EQ(Table.Grid.Columns, 3) << Text;
    }
}

TEST(ColumnFile, RefusalsSayWhatIsWrongInOneLine) {
    // Most texts start with a header, which settles that the lines are points. In the first, 0,
    // 0.5 and 1.25 give a step of 0.5, and 1.25 lies two and a half steps from 0. In the last, 0
    // to 4000 in steps of 1 takes 4001 points, one above the limit. "1 x 2" is no header because
    // it has numbers in it.
    const struct {
        std::string Text;
        const char* Message;
    } Cases[] = {
        {"x y z\n0 0 1\n0.5 0 2\n1.25 0 3\n0 1 4\n",
         "heights.txt: x = 1.25 is off the grid of the other points: x from 0 in steps of 0.5"},
        {"0 0 1\n1 0 2\n0 1 3\n1 1 4\n1 0 5\n0 0 6\n",
         "heights.txt: the point x = 1, y = 0 is given twice (three numbers a line, read as x y z "
         "points)"},
        {"x y z\n0 0 1\n1 0 2 7\n", "heights.txt: line 3 has more than 3 numbers; under a header "
                                    "every line is x y z"},
        {"x y z\n0 0 1\n1 0\n", "heights.txt: line 3 has 2 numbers; under a header every line is "
                                "x y z"},
        {"0 0 1\n1 0 2\n0 1 3\n1 1 4 5\n", "heights.txt: line 4 has more numbers than the first "
                                           "row (3)"},
        {"x y z\n", "heights.txt: no points under the header"},
        {"x y\n0 0\n", "heights.txt: line 1 has 2 names and no number; a header names three "
                       "columns, as in \"x y z\""},
        {"1 x 2\n", "heights.txt: line 1, column 2: not a number: \"x\""},
        {"x y z\n0 nan 1\n1 0 2\n", "heights.txt: a point has y = nan; x and y must be finite"},
        {"x y z\ninf 1 2\n0 1 2\n1 0 2\n",
         "heights.txt: a point has x = inf; x and y must be finite"},
        {"x y z\n0 0 1\n1 -inf 2\n", "heights.txt: a point has y = -inf; x and y must be finite"},
        {"x,y,z\n-1e308,0,1\n1e308,0,2\n0,1,3\n",
         "heights.txt: x runs from -1e+308 to 1e+308, too far apart to compute with"},
        {"x y z\n0 0 1\n0 1 2\n", "heights.txt: every point has x = 0; a surface needs two values "
                                  "of x or more"},
        {"x y z\n0 0 1\n4000 1 2\n1 0 3\n",
         "heights.txt: x from 0 to 4000 in steps of 1 needs more than 4000 grid points"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ReadRefusal(Case.Text), Case.Message) << Case.Text;
    // The range itself is valid, so the refusal is about the combination: points already fix their
    // x and y, and a second extent could contradict them.
    EXPECT_EQ(MessageOf<TInputError>([] { Read("x y z\n0 0 1\n1 0 2\n0 1 3\n", PlaneRange); }),
              "heights.txt: x y z points carry their own coordinates; a range goes with a matrix");
}

TEST(ColumnFile, ValuesWrittenWithFewDigitsLieOnTheirGrid) {
    // Thirds to three places: each within a thousandth of a step of its grid line.
    std::istringstream In("x y z\n0 0 1\n0.333 0 2\n0.667 0 3\n1 0 4\n0 1 5\n1 1 6\n");
    const THeightGrid Grid = ReadTable(In, "thirds").Grid;
    // Four columns for 0, 0.333, 0.667 and 1, although the gaps between them are 0.333 and 0.334.
    // Demanding equal gaps to the last bit would refuse such a file.
    ASSERT_EQ(Grid.Columns, 4);
    ASSERT_EQ(Grid.Rows, 2);
    EXPECT_EQ(Grid.At(1, 0), 2);
    EXPECT_EQ(Grid.At(2, 0), 3);
    // The row y = 1 has points at x = 0 and x = 1 alone, so the two columns between them stay
    // gaps.
    EXPECT_TRUE(IsGap(Grid.At(1, 1)));
    EXPECT_TRUE(IsGap(Grid.At(2, 1)));
}

// --- The built-in surface and the box --------------------------------------------------------

TEST(BuiltIn, HasTheKnownHeightsAndRange) {
    const THeightGrid Grid = BuiltInHeights();
    ASSERT_EQ(Grid.Columns, 41);
    ASSERT_EQ(Grid.Rows, 41);
    // The formula is undefined here, 0 / 0, yet the built-in surface has a height and no gap.
    EXPECT_EQ(Grid.At(20, 20), 0.0);
    // Index 30, 25 is x = 1, y = 0.5: 0.5 * 0.75 / 1.25 = 0.3. On the next line x = 2, y = 1 gives
    // 2 * 3 / 5 = 1.2, and swapping x with y changes the sign. Where x equals y the height is 0.
    EXPECT_DOUBLE_EQ(Grid.At(30, 25), 0.3);
    EXPECT_DOUBLE_EQ(Grid.At(40, 30), 1.2);
    EXPECT_DOUBLE_EQ(Grid.At(30, 40), -1.2);
    EXPECT_EQ(Grid.At(40, 40), 0.0);
    const THeightRange Range = BuiltInHeightRange();
    EXPECT_FALSE(Range.Empty);
    EXPECT_EQ(Range.Max, Grid.At(40, 30));
    EXPECT_EQ(Range.Min, Grid.At(30, 40));
}

TEST(BuiltIn, ComputesRowsFromTheTopAndCallsBackAfterEach) {
    int Calls = 0;
    BuiltInHeights([&] { ++Calls; });
    EXPECT_EQ(Calls, 41);
}

TEST(Box, LeavesTheBuiltInSurfaceExactlyAsItIs) {
    THeightGrid Grid = BuiltInHeights();
    // The fitting changes the grid in place and returns how data maps to the box. For the surface
    // that defines the box, both must come out unchanged to the last bit, not just nearly so.
    const TSurfaceBox Box = FitIntoBuiltInBox(Grid);
    ExpectSameGrid(Grid, BuiltInHeights());
    const TSurfaceBox Own = BuiltInBox();
    for (const auto& [Fitted, Known] :
         {std::pair{Box.X, Own.X}, std::pair{Box.Y, Own.Y}, std::pair{Box.Z, Own.Z}}) {
        EXPECT_EQ(Fitted.Data0, Known.Data0);
        EXPECT_EQ(Fitted.Data1, Known.Data1);
        EXPECT_EQ(Fitted.Lo, Known.Lo);
        EXPECT_EQ(Fitted.Hi, Known.Hi);
    }
}

TEST(Box, MapsHeightsAffinelyOntoTheBuiltInRangeWhateverTheirOffset) {
    const THeightRange Box = BuiltInHeightRange();
    // Besides plain offsets and a falling slope, the cases go to the edges of double. For
    // 1.7e308*x the width of the heights is 3.4e308, which overflows, so the fitting cannot rest
    // on a plain High - Low. In 1e9 + x a span of 1 sits on a large offset.
    const struct {
        const char* Formula;
        TRange Range;
        double Low, High; // the data's lowest and highest height
    } Cases[] = {
        {"x + 3", {0, 1, 0, 1}, 3, 4},
        {"-1000*x", {-1, 3, 0, 1}, -3000, 1000},
        {"1e300*x", {-1, 1, 0, 1}, -1e300, 1e300},
        {"1.7e308*x", {-1, 1, 0, 1}, -1.7e308, 1.7e308},
        {"1e-300*x*y", {-2, 2, -2, 2}, -4e-300, 4e-300},
        {"1e9 + x", {0, 1, 0, 1}, 1e9, 1e9 + 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Formula);
        THeightGrid Grid = TFormula(Case.Formula).Sample({5, 4}, Case.Range);
        // A copy taken first, because the fitting overwrites the heights and the check at the end
        // needs the data values.
        const THeightGrid Before = Grid;
        const TSurfaceBox Fitted = FitIntoBuiltInBox(Grid);
        const THeightRange After = HeightRange(Grid);
        EXPECT_DOUBLE_EQ(After.Min, Box.Min);
        EXPECT_DOUBLE_EQ(After.Max, Box.Max);
        EXPECT_DOUBLE_EQ(Fitted.Z.Data0, Case.Low);
        EXPECT_DOUBLE_EQ(Fitted.Z.Data1, Case.High);
        EXPECT_EQ(Fitted.Z.Lo, Box.Min);
        EXPECT_EQ(Fitted.Z.Hi, Box.Max);
        // Affine: each height where the box's scale puts its data value.
        for (std::size_t k = 0; k < Grid.Z.size(); ++k)
            EXPECT_NEAR(Grid.Z[k], Fitted.Z.World(Before.Z[k]), 1e-9) << k;
    }
    // An offset changes nothing drawn: 100 + f has the heights of f.
    THeightGrid Plain = TFormula("sin(3*x)*cos(2*y)").Sample({31, 17}, {});
    // Near 100, doubles lie about 1.4e-14 apart, so the raised heights lose a few low bits before
    // they are fitted. The comparison allows 1e-12 for that instead of asking for equality.
    THeightGrid Raised = TFormula("100 + sin(3*x)*cos(2*y)").Sample({31, 17}, {});
    FitIntoBuiltInBox(Plain);
    FitIntoBuiltInBox(Raised);
    for (std::size_t k = 0; k < Plain.Z.size(); ++k)
        EXPECT_NEAR(Plain.Z[k], Raised.Z[k], 1e-12) << k;
}

TEST(Box, KeepsTheProportionsOfTheRangeAndItsOrientation) {
    const struct {
        TRange Range;
        // The longer side gets half length 2 and the other shrinks in proportion. For 10 to 30 by
        // -5 to -4 the sides are 20 and 1, so y gets 2 * 1 / 20 = 0.1.
        double X, Y; // the fitted half sides
    } Cases[] = {
        {{10, 30, -5, -4}, 2.0, 0.1},
        {{0, 1, 0, 10}, 0.2, 2.0},
        {{-2, 2, -2, 2}, 2.0, 2.0},
        {{-5e307, 5e307, 0, 5e307}, 2.0, 1.0},
    };
    for (const auto& Case : Cases) {
        THeightGrid Grid = TFormula("x - y").Sample({41, 11}, Case.Range);
        const THeightGrid Before = Grid;
        const TSurfaceBox Box = FitIntoBuiltInBox(Grid);
        EXPECT_DOUBLE_EQ(Grid.X0, -Case.X);
        EXPECT_DOUBLE_EQ(Grid.X1, Case.X);
        EXPECT_DOUBLE_EQ(Grid.Y0, -Case.Y);
        EXPECT_DOUBLE_EQ(Grid.Y1, Case.Y);
        // The box keeps the original data ends in Data0 and Data1, while Lo and Hi hold the fitted
        // ones. After the fitting the grid itself no longer knows its former range.
        EXPECT_EQ(Box.X.Data0, Case.Range.X0);
        EXPECT_EQ(Box.Y.Data1, Case.Range.Y1);
        EXPECT_EQ(Box.X.Lo, Grid.X0);
        EXPECT_EQ(Box.Y.Hi, Grid.Y1);
        // The first column (lowest x) stays lowest: heights rise along x and fall along y.
        EXPECT_LT(Grid.At(0, 10), Grid.At(40, 10));
        // Row 10 is the highest y of 11 rows, and x - y is smallest there. A flipped y axis would
        // turn this comparison around.
        EXPECT_LT(Grid.At(0, 10), Grid.At(0, 0));
    }
}

TEST(Box, KeepsGapsAndPutsAFlatSurfaceInTheMiddle) {
    const THeightRange Range = BuiltInHeightRange();
    // Halves each end before adding. The exact comparisons below depend on the fitting arriving at
    // the same double.
    const double Middle = Range.Min * 0.5 + Range.Max * 0.5;
    THeightGrid Flat = Read("7 7\n7 7\n");
    const TSurfaceBox FlatBox = FitIntoBuiltInBox(Flat);
    EXPECT_EQ(Flat.Z, (std::vector<double>{Middle, Middle, Middle, Middle}));
    // Both data ends are 7, so the scale has no width to divide by. World must still give the
    // middle for 7 and not a NaN.
    EXPECT_EQ(FlatBox.Z.Data0, 7.0);
    EXPECT_EQ(FlatBox.Z.Data1, 7.0);
    EXPECT_EQ(FlatBox.Z.World(7.0), Middle);

    THeightGrid Empty = Read("nan nan\ninf nan\n", TRange{5, 6, 7, 8});
    const TSurfaceBox EmptyBox = FitIntoBuiltInBox(Empty);
    for (const double Z : Empty.Z)
        EXPECT_TRUE(IsGap(Z));
    EXPECT_TRUE(EmptyBox.Empty);
    // There is no height to scale, but x and y are fitted all the same: 5 to 6 by 7 to 8 is a
    // square and fills -2 to 2 on both axes.
    EXPECT_EQ(Empty.X0, -2.0);
    EXPECT_EQ(Empty.Y1, 2.0);

    // The span of the heights is 5e-324, the smallest positive double, whose reciprocal overflows
    // to infinity. The heights must still land inside the box, and the gaps, given here as nan and
    // -inf, must not count towards the lowest height.
    THeightGrid Gappy = Read("nan 5e-324\n-inf 0\n");
    FitIntoBuiltInBox(Gappy);
    EXPECT_TRUE(IsGap(Gappy.Z[0]));
    EXPECT_TRUE(IsGap(Gappy.Z[2]));
    EXPECT_FALSE(IsGap(Gappy.Z[1]));
    EXPECT_LE(Gappy.Z[1], Range.Max);
    EXPECT_GE(Gappy.Z[3], Range.Min);
}

} // namespace

namespace {

// Sampled by rows on threads, a formula gives the heights of one thread to the bit.
TEST(FormulaThreads, AFormulaSampledByManyIsTheSameToTheBitAndTellsEachRowInOrder) {
    // Chosen to leave gaps as well as heights: sqrt(x) is undefined for negative x, and 1/(x*y)
    // has no finite value on the axes.
    const input::TFormula F("sin(3*x)*cos(2*y) + sqrt(x) - 1/(x*y)");
    // A plain int without a lock, so the count relies on callbacks that do not run at the same
    // time, even when several threads do the sampling.
    int Rows = 0;
    const input::THeightGrid One = F.Sample({301, 257}, {}, [&Rows] { ++Rows; });
    EXPECT_EQ(Rows, 257);
    // 257 is a prime, so the rows do not divide evenly among 2, 3 or 8 threads; with 8 there are
    // 32 rows each and one left over.
    for (const int Threads : {2, 3, 8}) {
        Rows = 0;
        const input::THeightGrid Many = F.Sample(
            {301, 257}, {}, [&Rows] { ++Rows; }, Threads);
        EXPECT_EQ(Rows, 257);
        ASSERT_EQ(Many.Z.size(), One.Z.size());
        // Compares bytes, because == would call two equal NaNs different and would not tell 0 from
        // -0. The sizes are asserted first, so the comparison stays inside both vectors.
        EXPECT_EQ(std::memcmp(Many.Z.data(), One.Z.data(), One.Z.size() * sizeof(double)), 0)
            << Threads << " threads";
    }
}

} // namespace
