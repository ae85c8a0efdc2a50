// The surface viewer's input: heights from a formula z = f(x, y) or from a file of heights, and
// their fitting into the built-in surface's box.
//
// Conventions, once for the whole header:
// - A grid has Columns points along x and Rows points along y. Index i (0..Columns-1) is at
//   x = i * StepX() + X0 and index j (0..Rows-1) at y = j * StepY() + Y0, computed from the
//   index, never by adding steps up; so a 41-point grid over -2..2 has exactly the built-in
//   surface's coordinates.
// - Heights are stored row by row, x fastest: the height at (i, j) is Z[j * Columns + i]. One
//   allocation holds the whole grid; nothing is allocated per point.
// - A gap is NaN: a point where the formula is undefined or not finite, or a NaN or infinity
//   in a file. Every other height is finite.
// - Bad input throws TInputError (the caller's exit code 2); a file that cannot be opened or
//   read throws TReadError (exit code 1). Each message is one line without a trailing newline.
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scenes {

/// Points a side of a grid, both ends included.
inline constexpr int MinGridSide = 2;
inline constexpr int MaxGridSide = 4000;
/// The built-in surface's sampling, and a formula's unless told otherwise.
inline constexpr int DefaultGridSide = 41;

/// Bad input: a formula, the content of a file of heights, a grid or a range (exit code 2).
class TInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A file of heights that cannot be opened or read (exit code 1).
class TReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// How many points a formula is sampled at: Columns along x, Rows along y.
struct TGridSize {
    int Columns = DefaultGridSide;
    int Rows = DefaultGridSide;
};

/// The area a grid covers: x from X0 to X1, y from Y0 to Y1; finite, X0 < X1, Y0 < Y1.
struct TRange {
    double X0 = -2.0;
    double X1 = 2.0;
    double Y0 = -2.0;
    double Y1 = 2.0;
};

/// Heights on a regular grid over a range; see the conventions at the top.
struct THeightGrid {
    int Columns = 0;
    int Rows = 0;
    double X0 = -2.0;
    double X1 = 2.0;
    double Y0 = -2.0;
    double Y1 = 2.0;
    std::vector<double> Z;

    double StepX() const { return (X1 - X0) / (Columns - 1); }
    double StepY() const { return (Y1 - Y0) / (Rows - 1); }
    /// The x of column i and the y of row j.
    double X(int i) const { return i * StepX() + X0; }
    double Y(int j) const { return j * StepY() + Y0; }
    /// The height at column i (x), row j (y); NaN for a gap.
    double At(int i, int j) const { return Z[static_cast<std::size_t>(j) * Columns + i]; }
    double& At(int i, int j) { return Z[static_cast<std::size_t>(j) * Columns + i]; }
};

/// True for a point without a height.
inline bool IsGap(double Z) {
    return std::isnan(Z);
}

/// "N" (N x N) or "NxM" (N along x, M along y), each side 2..4000.
TGridSize ParseGridSize(std::string_view Text);
/// "X0:X1,Y0:Y1" with finite numbers, X0 < X1 and Y0 < Y1.
TRange ParseRange(std::string_view Text);
/// Throws TInputError unless each side is 2..4000.
void CheckGridSize(TGridSize Size);
/// Throws TInputError unless the range is finite, X0 < X1, Y0 < Y1 and the widths are finite.
void CheckRange(TRange Range);

/// A formula z = f(x, y), compiled once and evaluated at any number of points.
///
/// The language: numbers, the variables x and y, the constants pi, _pi and _e; + - * / and ^
/// (power, right-associative), unary minus, parentheses; comparisons (< <= > >= == !=), && ||
/// and the choice c ? a : b; the functions sin cos tan asin acos atan atan2(y, x) sinh cosh tanh
/// asinh acosh atanh exp log (natural) ln log2 log10 sqrt abs sign rint floor ceil pow(a, b)
/// hypot(a, b) mod(a, b) (remainder with the sign of a), min max sum avg (any number of
/// arguments). Assignments and more than one result are refused.
class TFormula {
public:
    /// Compiles Text; throws TInputError naming the fault and where it is (character 1 is the
    /// first of Text).
    explicit TFormula(std::string_view Text);
    ~TFormula();
    TFormula(TFormula&&) noexcept;
    TFormula& operator=(TFormula&&) noexcept;
    TFormula(const TFormula&) = delete;
    TFormula& operator=(const TFormula&) = delete;

    /// The formula as given.
    const std::string& Text() const;
    /// f(x, y); NaN where the result is undefined or not finite.
    double operator()(double X, double Y) const;
    /// f over a grid of Size points covering Range, one row (one y) at a time, AfterRow called
    /// after each; the calls may come back in here (on any formula) from AfterRow. Throws
    /// TInputError for a size or range out of bounds.
    THeightGrid Sample(TGridSize Size, TRange Range,
                       const std::function<void()>& AfterRow = {}) const;

private:
    struct TCompiled;
    std::unique_ptr<TCompiled> Compiled;
};

/// Reads a matrix of heights: one row (one y) per line, the first line at y = Y0; numbers
/// separated by spaces, tabs or commas (a comma between two numbers only); `#` starts a comment
/// to the end of the line; blank lines and comment lines are skipped; every row the same length,
/// at least 2 x 2 and at most 4000 x 4000. "nan" and "inf" give gaps. Name is how messages call
/// the source. Memory: a row of at most 4000 numbers and the grid itself; a longer row or more
/// rows are refused as they stream by; no line is ever held whole.
THeightGrid ReadHeights(std::istream& In, std::string_view Name, TRange Range = {});
/// ReadHeights on a file, or on standard input for "-" (named "standard input").
THeightGrid ReadHeightsFile(const std::string& Path, TRange Range = {});

/// Lowest and highest finite height of a grid; Empty when it has none.
struct THeightRange {
    double Min = 0.0;
    double Max = 0.0;
    bool Empty = true;
};
THeightRange HeightRange(const THeightGrid& Grid);

/// The built-in surface z = x y (x^2 - y^2) / (x^2 + y^2), 0 where x^2 + y^2 snaps to 0, on 41 x
/// 41 points over -2..2 x -2..2; rows are computed from y = 2 down to y = -2, AfterRow called
/// after each.
THeightGrid BuiltInHeights(const std::function<void()>& AfterRow = {});
/// HeightRange(BuiltInHeights()), computed once: -1.2 to 1.2 up to rounding.
THeightRange BuiltInHeightRange();

/// Fits Grid, in place, into the built-in surface's box so that the views frame it alike:
/// - x and y: the range becomes -2..2 x -2..2, X0 going to -2 and X1 to 2 (Y likewise), so
///   orientation is kept; column i lies at i * (4 / (Columns - 1)) - 2.
/// - z: every height is divided by one positive number, the smallest that brings all heights
///   within the built-in's height range [Min, Max] (Min < 0 < Max): max(highest / Max,
///   lowest / Min). So 0 stays 0, no height changes sign, and the highest height reaches Max
///   or the lowest reaches Min. A surface of zeros, or of gaps only, keeps its heights.
/// - Gaps stay gaps. The built-in surface is left exactly as it is.
void FitIntoBuiltInBox(THeightGrid& Grid);

} // namespace scenes
