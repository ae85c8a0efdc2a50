// The grid of heights: what the readers of input/ fill and the scenes draw. A plain value of
// the standard library alone, so that both may include it.
//
// Conventions, once for the whole header:
// - A grid has Columns points along x and Rows points along y. Index i (0..Columns-1) is at
//   x = i * StepX() + X0 and index j (0..Rows-1) at y = j * StepY() + Y0, computed from the
//   index, never by adding steps up; so a 41-point grid over -2..2 has exactly the built-in
//   surface's coordinates.
// - Heights are stored x fastest: the height at (i, j) is Z[j * Columns + i]. One allocation
//   holds the whole grid; nothing is allocated per point.
// - A gap is NaN: a point without a height. No mesh line runs to or from a gap.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace wireplot::input {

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

} // namespace wireplot::input
