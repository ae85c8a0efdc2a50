// Hidden lines of a height field: the mesh of a grid with the parts that lie behind the surface
// left out, from any camera, above or below.
//
// How: the cells are drawn from back to front, each filled with the background and then
// outlined, so a nearer cell covers what lies behind it. For a height field the order follows
// from where the eye stands over the grid's plane, without a sort: a cell can only hide cells
// that lie farther from the eye's foot point in both x and y. The outlines are exactly the
// segments DrawMesh draws, each drawn once; only the fills hide them.
#pragma once

#include "scenes/colour_map.h"
#include "scenes/hooks.h"
#include "scenes/surface.h"
#include "scenes/views.h"
#include "wireplot/kernel/canvas.h"
#include "wireplot/kernel/figure.h"
#include "wireplot/kernel/pantograph.h"

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace wireplot::scenes {

/// How DrawHiddenMesh paints its cells and which of its lines it draws over them.
struct TMeshFill {
    /// Each cell filled with its colour (Colour of its mean height, or Base) rather than the
    /// canvas's background; its lines then in that colour darkened.
    bool Fill = false;
    kernel::TColor Base = kernel::clWhite;
    /// A light: each filled cell darkened by the angle between the side of it facing the eye
    /// and Towards, a unit vector towards the light in the grid's coordinates.
    bool Lit = false;
    std::array<double, 3> Towards{0.0, 0.0, 1.0};
    /// Only the grid lines i % EveryI == 0 along y and j % EveryJ == 0 along x are drawn, and
    /// those at the grid's edges; 0 draws no line at all.
    int EveryI = 1, EveryJ = 1;
    /// Contour lines on the surface at these heights (rising), each drawn after its cell's
    /// fill in LevelColours' colour of it, so that nearer cells hide it as they hide lines.
    std::span<const double> Levels;
    std::span<const kernel::TColor> LevelColours;
    /// When a row's lines and contours are drawn over the fill: -1 right after each cell's own
    /// fill, the painter's exact order; 0 once the whole row is filled; n once n more rows are.
    /// Where cells are finer than a pixel, the cells beside a line touch its pixels without
    /// lying in front of it, and would cut it into dashes.
    int Delay = -1;
};

/// Draws Grid as DrawMesh does, with Plotter's settings (viewport, the viewing matrix of
/// Camera installed with SetTransform), but leaves out what lies behind the surface. Canvas
/// must be Plotter's canvas; its Brush.Color is the background that hides, its Pen.Color the
/// lines' colour unless Colour gives one per segment (the pen is left as it was).
/// - Only cells with four heights hide anything: around a gap the mesh stays open.
/// - Fills are clipped as the plotter clips lines and never leave the viewport.
/// - Hiding needs the perspective projection with clipping on, as every view of the scenes
///   has; under other settings the whole mesh is drawn.
/// The fills, lines and contours go to the canvas's groups "fill", "mesh" and "contours"
/// (BeginGroup). A grid with fewer heights than points draws nothing. RowDone runs after each row
/// of cells. The rows of cells go back to front; Share (of Shares) draws only that share of them,
/// the shares one after another drawing what the whole does, so that they can be drawn apart.
void DrawHiddenMesh(kernel::TPantoGraph& Plotter, kernel::TFigureCanvas& Canvas,
                    const THeightGrid& Grid, TCamera Camera, const THeightColour& Colour = {},
                    const THook& RowDone = {}, int Share = 0, int Shares = 1,
                    const TMeshFill& Fill = {});

/// DrawHiddenMesh's picture for a canvas that keeps no pixels, a file's page: only what is
/// seen is drawn. The lines and contours are the pieces the painter's way leaves in sight on a
/// bitmap of the canvas's size, to within a pixel at their ends, each line of the grid one path
/// of its seen pieces, drawn over all the fill. The fill (with Fill.Fill, or in Canvas's brush
/// where there are contours to hide) holds only the cells that show a pixel, back to front;
/// where the grid's cells are smaller than a screen's pixel (TextScale of the canvas's) a
/// written cell spans several of them, and side by side cells of one colour go as one polygon,
/// so that the page holds about what it can show however fine the grid. Without fill or
/// contours nothing is filled. Where DrawHiddenMesh would hide nothing it draws as that. The
/// fill comes first, then the grid's lines, rows first, then columns, then the contours;
/// RowDone runs after each row of cells seen.
void DrawVisibleMesh(kernel::TPantoGraph& Plotter, kernel::TFigureCanvas& Canvas,
                     const THeightGrid& Grid, TCamera Camera, const THeightColour& Colour = {},
                     const THook& RowDone = {}, const TMeshFill& Fill = {});

/// Contour lines as a page holds them, at its resolution: the pieces of each level, in canvas
/// pixels, joined where they meet into paths, with pieces of no length and pieces given twice
/// left out and a path's point left out where the path passes within half a pixel of it (a pixel,
/// on a page finer than a screen). A fine grid's thousands of pieces a level become a few paths.
class TContourPaths {
public:
    void Add(int Level, kernel::TPoint From, kernel::TPoint To);
    /// Writes the paths on Canvas a level at a time, the lowest first, each in its colour of
    /// Colours; then holds none.
    void Write(kernel::TCanvas& Canvas, std::span<const kernel::TColor> Colours);

private:
    struct TPiece {
        int Level;
        kernel::TPoint From, To;
    };
    std::vector<TPiece> Pieces_;
};

/// The contour lines of Grid at Levels (rising), through Plotter's pipeline as DrawTo draws
/// them, each level in its colour of Colours: on the plane z = *Floor where one is given, else
/// at the level's own height. With Page (a canvas that keeps no pixels) they are written as
/// TContourPaths joins them; otherwise piece by piece. The pen is left as it was.
void DrawContourLines(kernel::TPantoGraph& Plotter, kernel::TCanvas& Canvas,
                      const THeightGrid& Grid, std::span<const double> Levels,
                      std::span<const kernel::TColor> Colours, std::optional<double> Floor,
                      bool Page);

} // namespace wireplot::scenes
