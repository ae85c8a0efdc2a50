/*
 * Checks and parses the sizes and ranges of grids, and turns grids whose range runs backwards.
 * Text from the user goes through ParseGridSize or ParseRange, which split it, convert the parts
 * and then apply the same checks that callers holding numbers use, CheckGridSize and CheckRange. A
 * falling range passes the parser unchanged; RisingRange then sorts its ends and reports which
 * axes fell, and FlipGrid reverses the finished heights to match. AxisExtent does the
 * corresponding work for coordinates given as numbers. Bad input ends in a TInputError, and no
 * state is kept between calls.
 */
#include "input/grid.h"

#include "input/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <tuple>

namespace wireplot::input {

using namespace detail;

// --- Grid and range -----------------------------------------------------------------------------

void CheckGridSize(TGridSize Size) {
    const auto Fits = [](int Side) { return Side >= MinGridSide && Side <= MaxGridSide; };
    if (!Fits(Size.Columns) || !Fits(Size.Rows))
        throw TInputError("grid " + std::to_string(Size.Columns) + "x" + std::to_string(Size.Rows) +
                          " is out of bounds: each side needs " + std::to_string(MinGridSide) +
                          " to " + std::to_string(MaxGridSide) + " points");
}

namespace {

// Strict, so equal ends fail; a NaN or an infinity at either end fails too.
bool Increasing(double A, double B) {
    return std::isfinite(A) && std::isfinite(B) && A < B;
}

// A number as the user would write it: the shortest form that reads back the same.
std::string ShortestText(double Value) {
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
    // 32 leave room.
    std::array<char, 32> Digits{};
    const auto [End, Error] = std::to_chars(Digits.data(), Digits.data() + Digits.size(), Value);
    return Error == std::errc() ? std::string(Digits.data(), End) : std::string("?");
}

} // namespace

bool TooClose(double Low, double High) {
    const double Size = std::max(std::fabs(Low), std::fabs(High));
    // Each end is halved before subtracting, so the difference of two huge finite ends cannot
    // overflow. Width is therefore half the distance, which is why a billionth of the size appears
    // as 0.5e-9 below: for 1 and 1.0000000001, Width is about 5e-11, under 5e-10, so they are too
    // close.
    const double Width = High * 0.5 - Low * 0.5;
    return Width < std::numeric_limits<double>::min() || Width < 0.5e-9 * Size;
}

void CheckRange(TRange Range) {
    if (!Increasing(Range.X0, Range.X1) || !Increasing(Range.Y0, Range.Y1))
        throw TInputError("range is out of bounds: it needs finite X0 < X1 and Y0 < Y1");
    // Two finite ends can still have an infinite difference: -1e308 to 1e308 overflows. x is
    // tested before y, so a range bad on both axes is reported for x.
    for (const auto& [Axis, A, B] :
         {std::tuple{"x", Range.X0, Range.X1}, std::tuple{"y", Range.Y0, Range.Y1}})
        if (!std::isfinite(B - A))
            throw TInputError(std::string("range: ") + Axis + " runs from " + ShortestText(A) +
                              " to " + ShortestText(B) + ", too far apart to compute with");
        else if (TooClose(A, B))
            throw TInputError(std::string("range: ") + Axis + " runs from " + ShortestText(A) +
                              " to " + ShortestText(B) + ", too close together to compute with");
}

TGridSize ParseGridSize(std::string_view Text) {
    const std::size_t Cross = Text.find('x');
    TGridSize Size;
    const bool Parsed = Cross == std::string_view::npos
                            ? ParseWholeInt(Text, Size.Columns)
                            : ParseWholeInt(Text.substr(0, Cross), Size.Columns) &&
                                  ParseWholeInt(Text.substr(Cross + 1), Size.Rows);
    // A lone N means a square grid: "50" gives 50 by 50.
    if (Cross == std::string_view::npos) Size.Rows = Size.Columns;
    // A number too large for an int is a grid out of bounds, not a malformed one.
    const auto AllDigits = [](std::string_view Part) {
        // all_of is true for an empty part, so without this test "x5" would be reported as out of
        // bounds instead of malformed.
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
    // Numbers that fit an int may still be outside the limits, such as "1x5000".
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
    TRange Given;
    Pair(Text.substr(0, Comma), Given.X0, Given.X1);
    Pair(Text.substr(Comma + 1), Given.Y0, Given.Y1);
    // A falling range is read as given: the data's first row or column at its first end.
    const TRange Range = RisingRange(Given);
    // The check runs on the sorted copy, so a falling range is not refused for its direction.
    try {
        CheckRange(Range);
    } catch (const TInputError& Error) {
        // The ends are in order here, so the fault is the width. CheckRange's message starts with
        // the five letters "range", which substr(5) drops to put the user's text after that word;
        // a change to that wording must keep this prefix. Otherwise an axis has equal or
        // non-finite ends.
        if (Increasing(Range.X0, Range.X1) && Increasing(Range.Y0, Range.Y1))
            throw TInputError("range " + Quoted(Text) + std::string(Error.what()).substr(5));
        throw TInputError("range " + Quoted(Text) +
                          " is out of bounds: it needs finite X0 != X1 and Y0 != Y1");
    }
    // The unsorted ends are returned, so the direction is not lost; a caller that needs rising
    // ends passes the result through RisingRange.
    return Given;
}

TRange RisingRange(TRange Range, bool* FlipX, bool* FlipY) {
    // A NaN compares false, so such an axis is left as it is and counted as not falling;
    // CheckRange is what refuses it.
    const bool FallX = Range.X0 > Range.X1, FallY = Range.Y0 > Range.Y1;
    if (FallX) std::swap(Range.X0, Range.X1);
    if (FallY) std::swap(Range.Y0, Range.Y1);
    if (FlipX) *FlipX = FallX;
    if (FlipY) *FlipY = FallY;
    return Range;
}

void FlipGrid(THeightGrid& Grid, bool FlipX, bool FlipY) {
    // A grid with fewer heights than its sides call for is left untouched, since the row iterators
    // below would run past its end.
    if (Grid.Z.size() <
        std::size_t(std::max(Grid.Columns, 0)) * std::size_t(std::max(Grid.Rows, 0)))
        return;
    const auto Row = [&Grid](int j) {
        return Grid.Z.begin() + std::ptrdiff_t(j) * std::ptrdiff_t(Grid.Columns);
    };
    if (FlipX)
        for (int j = 0; j < Grid.Rows; ++j)
            std::reverse(Row(j), Row(j) + Grid.Columns);
    // Each swap settles two rows, so half the rows suffice: of 5, rows 0 and 4 then 1 and 3 trade
    // places, and row 2 stays.
    if (FlipY)
        for (int j = 0; j < Grid.Rows / 2; ++j)
            std::swap_ranges(Row(j), Row(j) + Grid.Columns, Row(Grid.Rows - 1 - j));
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
    // Two values are taken as the ends whatever Points is; any other count must match the points
    // exactly.
    if (Values.size() != 2 && Values.size() != static_cast<std::size_t>(Points))
        throw TInputError(A + " has " + std::to_string(Values.size()) + " values for " +
                          std::to_string(Points) + " points: give " + std::to_string(Points) +
                          " coordinates or (first, last)");
    const double First = Values.front(), Last = Values.back();
    if (!std::isfinite(First) || !std::isfinite(Last))
        throw TInputError(A + " runs from " + Text(First) + " to " + Text(Last) +
                          "; it must be finite");
    if (First == Last)
        throw TInputError(A + " runs from " + Text(First) + " to " + Text(Last) +
                          "; its ends must differ");
    // Unlike ParseRange, a falling axis is refused here, not kept for a later flip.
    if (!(First < Last))
        throw TInputError(A + " runs from " + Text(First) + " to " + Text(Last) +
                          "; it must increase");
    if (!std::isfinite(Last - First))
        throw TInputError(A + " runs from " + Text(First) + " to " + Text(Last) +
                          ", too far apart to compute with");
    if (TooClose(First, Last))
        throw TInputError(A + " runs from " + Text(First) + " to " + Text(Last) +
                          ", too close together to compute with");
    if (Values.size() > 2) {
        // Coordinates as printed may round a little; a hundredth of a step is still the grid.
        const double Step = (Last - First) / (Points - 1);
        for (std::size_t k = 0; k < Values.size(); ++k) {
            // The position in steps must match the value's own index, which also catches
            // duplicates and values out of order. For 0 to 4 with 5 points the step is 1: a third
            // value of 2.005 passes, 2.02 is refused.
            const double At = (Values[k] - First) / Step;
            // Written as a negated <= so that a NaN among the inner values is refused too.
            if (!(std::abs(At - static_cast<double>(k)) <= 0.01))
                throw TInputError(A + " is not evenly spaced: " + Text(Values[k]) +
                                  " is off the grid from " + Text(First) + " in steps of " +
                                  Text(Step));
        }
    }
    return {First, Last};
}

} // namespace wireplot::input
