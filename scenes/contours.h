// Contour lines of a height field: levels at nice values, found cell by cell by marching
// squares, a cell with a gap at any corner left without them.
#pragma once

#include "scenes/surface.h"

#include <span>
#include <vector>

namespace wireplot::scenes {

/// The most levels a picture has.
inline constexpr int MaxContours = 50;

/// At most Count levels strictly inside Low..High, evenly spaced at multiples of a step of 1, 2
/// or 5 times a power of ten: the smallest such step that gives no more than Count, so as many
/// as Count allows. None for a range that is flat or not finite, or a Count below 1.
std::vector<double> ContourLevels(double Low, double High, int Count);

/// A piece of a contour line across one cell, in the grid's coordinates, at Levels[Level].
struct TContourPiece {
    double X0, Y0, X1, Y1;
    int Level;
};

/// Calls Piece for each piece of the contour lines at Levels (rising) across cell (i, j) of
/// Grid, spanning grid points i..i+1 and j..j+1. A corner exactly at a level counts as below
/// it; a saddle is split as the cell's mean height says. Nothing for a cell with a gap.
template <class TPiece>
void CellContours(const THeightGrid& Grid, int i, int j, std::span<const double> Levels,
                  TPiece&& Piece);

} // namespace wireplot::scenes

#include "scenes/contours_impl.h"
