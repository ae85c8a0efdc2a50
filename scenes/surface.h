// The surface scene: a grid of heights as a wire mesh in four perspective views. Its own
// surface is z = x y (x^2 - y^2) / (x^2 + y^2) on 41 x 41 points over -2..2 x -2..2; any other
// grid is fitted into the same box so that the four views frame it alike.
//
// Conventions, once for the whole header:
// - The grid of heights is THeightGrid (input/height_grid.h), its conventions there. A gap is
//   NaN; no mesh line runs to or from a gap.
#pragma once

#include "input/height_grid.h"
#include "scenes/hooks.h"
#include "scenes/views.h"
#include "wireplot/kernel/canvas.h"
#include "wireplot/kernel/pantograph.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wireplot::scenes {

// The scenes draw the grid of heights that input/ fills.
using input::IsGap;
using input::THeightGrid;

/// Grid points an axis of the built-in surface: x and y run from -2 to 2 in steps of 0.1.
inline constexpr int GridPoints = 41;

/// Gives Heights the built-in surface's grid and fills it with z = x y (x^2 - y^2) /
/// (x^2 + y^2), 0 where x^2 + y^2 snaps to 0, line by line from y = 2 down to y = -2, running
/// ColumnDone after each line of constant y. Heights of the right size are overwritten in place.
void ComputeHeights(THeightGrid& Heights, const THook& ColumnDone);
/// The built-in surface's heights, as ComputeHeights leaves them.
THeightGrid BuiltInHeights(const THook& ColumnDone = {});

/// Lowest and highest finite height of a grid; Empty when it has none.
struct THeightRange {
    double Min = 0.0;
    double Max = 0.0;
    bool Empty = true;
};
THeightRange HeightRange(const THeightGrid& Grid);
/// HeightRange(BuiltInHeights()), computed once: -1.2 to 1.2 up to rounding.
THeightRange BuiltInHeightRange();

/// One axis of a fitted grid: data values Data0..Data1 lie at world Lo..Hi, affinely. A flat
/// axis (Data0 == Data1) lies at Lo == Hi.
struct TAxisScale {
    double Data0 = 0.0, Data1 = 0.0;
    double Lo = 0.0, Hi = 0.0;

    /// Where the data value V lies in the world.
    double World(double V) const {
        if (!(Data1 > Data0)) return Lo;
        // In halves near the ends of the doubles, where a difference can overflow.
        const bool Moderate =
            std::fabs(Data0) < 1e300 && std::fabs(Data1) < 1e300 && std::fabs(V) < 1e300;
        const double Along = Moderate ? (V - Data0) / (Data1 - Data0)
                                      : (V * 0.5 - Data0 * 0.5) / (Data1 * 0.5 - Data0 * 0.5);
        return Lo + Along * (Hi - Lo);
    }
};

/// Where a fitted grid came from: its x, y and z in the data's own units and in the world.
struct TSurfaceBox {
    TAxisScale X, Y, Z;
    /// Whether any height is there to show.
    bool Empty = true;
};

/// The built-in surface's box: -2..2 in x and y, its own heights in z, data and world alike.
TSurfaceBox BuiltInBox();

/// Fits Grid, in place, into the built-in surface's box so that the views frame it alike, and
/// returns where its data was:
/// - x and y keep the proportions of their range: the longer side becomes -2..2, the other
///   keeps its ratio, both centred on 0; X0 stays the lower x (Y likewise).
/// - z maps affinely from [lowest, highest] onto the built-in's height range, so an offset
///   added to every height changes nothing drawn; a flat surface lies at the middle of it.
/// - Gaps stay gaps. A grid that already has the built-in's square and height range keeps its
///   heights exactly.
TSurfaceBox FitIntoBuiltInBox(THeightGrid& Grid);

/// The proportions of a surface's box.
struct TAspect {
    enum class TKind : std::uint8_t {
        Fitted, ///< x:y as the range has them, z to a fixed share: FitIntoBuiltInBox's box
        Given,  ///< X:Y:Z, whatever the range
        Data,   ///< x, y and z in one unit: true relief
    };
    TKind Kind = TKind::Fitted;
    double X = 1.0, Y = 1.0, Z = 1.0; ///< the sides of a Given box, each finite and above 0
    friend bool operator==(const TAspect&, const TAspect&) = default;
};

/// Box reshaped as Aspect asks, its height then multiplied by ZScale (finite, above 0): the
/// largest box of those proportions that fits into the built-in box, centred as it is. With
/// the fitted aspect, ZScale stretches the fixed share of z; with the data's, it is a vertical
/// exaggeration. A flat axis stays flat. Where the data was stays where it was.
TSurfaceBox ShapedBox(const TSurfaceBox& Box, const TAspect& Aspect, double ZScale);

/// Moves Grid, as it lies in the box From, affinely into the box To: x, y and every height.
void Reshape(THeightGrid& Grid, const TSurfaceBox& From, const TSurfaceBox& To);

/// Lines a side of the coarse mesh a view turns while it is dragged: few enough to draw at
/// the pace of the mouse at any grid size.
inline constexpr int CoarseLines = 250;
/// Every k-th line of Grid each way, k for each axis the smallest step that leaves at most
/// MaxLines lines (at least 2): the level of detail of a view being turned, which any drawing
/// of a grid can take. Index i of the result is index i * k of Grid; the range ends at the
/// last line kept, so the steps stay even. Grid itself when it is small enough.
THeightGrid Decimated(const THeightGrid& Grid, int MaxLines = CoarseLines);

/// Draws the grid as a mesh with Plotter's settings and the canvas's pen: the lines of
/// constant x, then those of constant y, each a MoveTo to its first height and a DrawTo to
/// each next one, a gap lifting the pen until the next height. LineDone runs after each line.
void DrawMesh(kernel::TPantoGraph& Plotter, const THeightGrid& Grid, const THook& LineDone);

/// The viewing matrix of Camera, the azimuth first, then the elevation; the screen is 4 x 4 at
/// distance 10, as in every view of the surface.
kernel::TMatrix ViewMatrix(TCamera Camera);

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
/// DrawSurface shows the surface in its quarter; LineDone after each line. A grid with fewer
/// heights than points draws nothing.
void DrawSurfaceView(kernel::TCanvas& Canvas, TCamera Camera, const THeightGrid& Grid,
                     kernel::TColor Color, const THook& LineDone = {});

/// What the surface scene asks of its caller.
struct TSurfaceHooks {
    THook LineDone;   ///< after each mesh line of a view (82 a view for the built-in surface)
    THook ColumnDone; ///< after each of the 41 columns of heights: let pending work run
};

/// Grid, as it lies (fit it first), in four perspective views, one a quarter of Canvas, each
/// in its own colour; LineDone after each mesh line. With more than one thread (Threads() of
/// scenes/threads.h) the views are drawn on threads and Canvas gets the same calls; Waiting
/// lets pending work run while a view is awaited. A grid with fewer heights than points
/// draws nothing.
void DrawSurface(kernel::TCanvas& Canvas, const THeightGrid& Grid, const THook& LineDone = {},
                 const THook& Waiting = {});

/// The built-in surface in four perspective views. The heights are computed (with
/// ColumnDone between columns) before anything is drawn.
void DrawSurface(kernel::TCanvas& Canvas, const TSurfaceHooks& Hooks = {});

} // namespace wireplot::scenes
