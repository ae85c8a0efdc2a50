// The surface scene: z = x y (x^2 - y^2) / (x^2 + y^2) as a wire mesh in four perspective views.
#pragma once

#include "kernel/canvas.h"
#include "kernel/pantograph.h"
#include "scenes/hooks.h"
#include "scenes/views.h"

#include <array>
#include <functional>
#include <vector>

namespace scenes {

/// Where the points of a grid of heights lie: Columns values of x by Rows values of y, the
/// point [i, j] at x = i XStep + XFirst, y = j YStep + YFirst.
struct TGridAxes {
    int Columns, Rows;
    double XFirst, XStep;
    double YFirst, YStep;
};

/// Grid points an axis of the surface: x and y run from -2 to 2 in steps of 0.1.
inline constexpr int GridPoints = 41;
/// Heights[i][j] is the height at x = -2 + 0.1 i, y = -2 + 0.1 j.
using THeights = std::array<std::array<double, GridPoints>, GridPoints>;

/// Fills Heights with z = x y (x^2 - y^2) / (x^2 + y^2), 0 at the origin, column by column
/// from y = 2 down to y = -2, and runs ColumnDone after each column.
void ComputeHeights(THeights& Heights, const THook& ColumnDone);

/// Draws the grid as a mesh with Plotter's settings and the canvas's pen: the lines of
/// constant x, then those of constant y, each one MoveTo and Rows - 1 (or Columns - 1)
/// DrawTo. LineDone runs after each line. HeightAt(i, j) gives the height of point [i, j].
void DrawMesh(kernel::TPantoGraph& Plotter, const TGridAxes& Axes,
              const std::function<double(int, int)>& HeightAt, const THook& LineDone);

/// A grid of heights with its axes: Heights[i * Axes.Rows + j] is the height of point [i, j].
struct TSurfaceGrid {
    TGridAxes Axes;
    std::vector<double> Heights;
    double At(int i, int j) const { return Heights[std::size_t(i) * std::size_t(Axes.Rows) + j]; }
};

/// The surface's own grid: 41 x 41 heights over -2 <= x, y <= 2, as DrawSurface draws them.
TSurfaceGrid SurfaceGrid();

/// One of the four views: its pen colour, its quarter of the canvas and its eye (the screen
/// is 4 x 4 at distance 10).
struct TSurfaceView {
    kernel::TColor Color;
    TViewport Viewport;
    TCamera Camera;
};

/// Upper right, upper left, lower left, lower right, in the order drawn.
inline constexpr std::array<TSurfaceView, 4> SurfaceViews{{
    {kernel::clRed, {0.5, 1.0, 0.5, 1.0}, {45, 30, 15}},
    {kernel::clGreen, {0.0, 0.5, 0.5, 1.0}, {45, 30, 5}},
    {kernel::clBlue, {0.0, 0.5, 0.0, 0.5}, {45, 0, 15}},
    {kernel::clPurple, {0.5, 1.0, 0.0, 0.5}, {45, 90, 15}},
}};

/// The view under the point (X, Y) of the canvas, in fractions with y upwards; -1 if none.
int SurfaceViewAt(double X, double Y);

/// Grid as a mesh in Color over the whole canvas, seen from Camera: as a view of
/// DrawSurface shows the surface in its quarter.
void DrawSurfaceView(kernel::TCanvas& Canvas, TCamera Camera, const TSurfaceGrid& Grid,
                     kernel::TColor Color);

/// What the surface scene asks of its caller.
struct TSurfaceHooks {
    THook LineDone;   ///< after each of the 82 mesh lines of a view
    THook ColumnDone; ///< after each of the 41 columns of heights: let pending work run
};

/// The surface in four perspective views, one a quarter of Canvas, each in its own colour.
/// The heights are computed (with ColumnDone between columns) before anything is drawn.
void DrawSurface(kernel::TCanvas& Canvas, const TSurfaceHooks& Hooks = {});

} // namespace scenes
