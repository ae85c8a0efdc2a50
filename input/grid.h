// What every reader of surfaces shares: the sizes and ranges of grids, their checks, and the
// two errors of bad input.
//
// Conventions, once for the whole header:
// - The grid of heights is THeightGrid (input/height_grid.h), its conventions there.
// - A gap is NaN: a point where the formula is undefined or not finite, or a NaN or infinity
//   in a file. Every other height is finite.
// - Bad input throws TInputError (the caller's exit code 2); a file that cannot be opened or
//   read throws TReadError (exit code 1). Each message is one line without a trailing newline.
#pragma once

#include "input/height_grid.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wireplot::input {

/// Points a side of a grid, both ends included.
inline constexpr int MinGridSide = 2;
inline constexpr int MaxGridSide = 4000;
/// The built-in surface's sampling (scenes::GridPoints), and a formula's unless told otherwise.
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

/// "N" (N x N) or "NxM" (N along x, M along y), each side 2..4000.
TGridSize ParseGridSize(std::string_view Text);
/// "X0:X1,Y0:Y1" with finite numbers, X0 != X1 and Y0 != Y1, as given: either end may come
/// first.
TRange ParseRange(std::string_view Text);
/// Throws TInputError unless each side is 2..4000.
void CheckGridSize(TGridSize Size);
/// Range with the ends of each axis in rising order; FlipX and FlipY, when given, tell which
/// axes fell.
TRange RisingRange(TRange Range, bool* FlipX = nullptr, bool* FlipY = nullptr);
/// Grid's columns (FlipX) and rows (FlipY) in reverse order, in place: the grid of a range that
/// fell, as its rising range holds it.
void FlipGrid(THeightGrid& Grid, bool FlipX, bool FlipY);
/// Throws TInputError unless the range is finite, X0 < X1, Y0 < Y1 and the widths are finite
/// and not too narrow to compute with (TooClose).
void CheckRange(TRange Range);
/// Whether Low < High lie too close together to draw apart: closer than the smallest normal
/// double, where halving and dividing lose digits, or than a billionth of their size, where
/// neither a fine grid's points nor the ticks between them could be told apart.
bool TooClose(double Low, double High);

/// A grid of Size points over Range, Height(i, j) at column i (x) and row j (y); a height that
/// is not finite becomes a gap. Throws TInputError for a size or range out of bounds.
template <class THeight> THeightGrid MakeGrid(TGridSize Size, TRange Range, THeight&& Height) {
    CheckGridSize(Size);
    CheckRange(Range);
    THeightGrid Grid{Size.Columns, Size.Rows, Range.X0, Range.X1, Range.Y0, Range.Y1, {}};
    Grid.Z.resize(static_cast<std::size_t>(Size.Columns) * static_cast<std::size_t>(Size.Rows));
    for (int j = 0; j < Size.Rows; ++j)
        for (int i = 0; i < Size.Columns; ++i) {
            const double Z = Height(i, j);
            Grid.At(i, j) = std::isfinite(Z) ? Z : std::numeric_limits<double>::quiet_NaN();
        }
    return Grid;
}

/// The first and last coordinate of an axis of Points grid points, from Values: the Points
/// coordinates, increasing and evenly spaced, or two numbers (first, last). Axis names it in
/// messages. Throws TInputError.
std::array<double, 2> AxisExtent(std::span<const double> Values, int Points, std::string_view Axis);

} // namespace wireplot::input
