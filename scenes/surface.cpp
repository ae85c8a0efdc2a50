#include "scenes/surface.h"

#include "scenes/threads.h"
#include "wireplot/kernel/algebra.h"
#include "wireplot/kernel/figure.h"
#include "wireplot/kernel/viewing.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace wireplot::scenes {

kernel::TMatrix ViewMatrix(TCamera Camera) {
    using kernel::DegToRad;
    const double Azimuth = DegToRad(Camera.Azimuth);
    const double Elevation = DegToRad(Camera.Elevation);
    const double Distance = Camera.Distance;
    return kernel::ViewingMatrix(kernel::kEyeSpherical, Azimuth, Elevation, Distance, 4.0, 4.0,
                                 10.0);
}

namespace {

// A grid whose heights cover its points; any other draws nothing rather than read past them.
bool Whole(const THeightGrid& Grid) {
    if (Grid.Columns < 2 || Grid.Rows < 2) return false;
    return Grid.Z.size() >= std::size_t(Grid.Columns) * std::size_t(Grid.Rows);
}

} // namespace

void ComputeHeights(THeightGrid& Heights, const THook& ColumnDone) {
    Heights.Columns = GridPoints;
    Heights.Rows = GridPoints;
    Heights.X0 = Heights.Y0 = -2.0;
    Heights.X1 = Heights.Y1 = 2.0;
    Heights.Z.resize(std::size_t(GridPoints) * GridPoints);
    for (int j = GridPoints - 1; j >= 0; --j) {
        const double y = Heights.Y(j);
        const double y2 = y * y;
        for (int i = 0; i < GridPoints; ++i) {
            const double x = Heights.X(i);
            const double x2 = x * x;
            const double r2 = x2 + y2;
            // The one 0/0 of the grid, at the origin, is never divided.
            if (kernel::SnapZero(r2) == 0.0)
                Heights.At(i, j) = 0.0;
            else
                Heights.At(i, j) = (x * y) * (x2 - y2) / r2;
        }
        Call(ColumnDone);
    }
}

THeightGrid BuiltInHeights(const THook& ColumnDone) {
    THeightGrid Heights;
    ComputeHeights(Heights, ColumnDone);
    return Heights;
}

THeightRange HeightRange(const THeightGrid& Grid) {
    THeightRange Range;
    for (const double Z : Grid.Z) {
        if (IsGap(Z)) continue;
        if (Range.Empty) {
            Range = {Z, Z, false};
        } else {
            Range.Min = std::min(Range.Min, Z);
            Range.Max = std::max(Range.Max, Z);
        }
    }
    return Range;
}

THeightRange BuiltInHeightRange() {
    static const THeightRange Range = HeightRange(BuiltInHeights());
    return Range;
}

TSurfaceBox BuiltInBox() {
    const THeightRange Heights = BuiltInHeightRange();
    TSurfaceBox Box;
    Box.X = {-2.0, 2.0, -2.0, 2.0};
    Box.Y = {-2.0, 2.0, -2.0, 2.0};
    Box.Z = {Heights.Min, Heights.Max, Heights.Min, Heights.Max};
    Box.Empty = false;
    return Box;
}

TSurfaceBox FitIntoBuiltInBox(THeightGrid& Grid) {
    TSurfaceBox Box;
    Box.X = {Grid.X0, Grid.X1, 0.0, 0.0};
    Box.Y = {Grid.Y0, Grid.Y1, 0.0, 0.0};
    // Halves: a width of two finite ends can overflow where half of it cannot.
    const double HalfX = Grid.X1 * 0.5 - Grid.X0 * 0.5;
    const double HalfY = Grid.Y1 * 0.5 - Grid.Y0 * 0.5;
    const double Longer = std::max(HalfX, HalfY);
    const double SideX = Longer > 0.0 ? 2.0 * (HalfX / Longer) : 2.0;
    const double SideY = Longer > 0.0 ? 2.0 * (HalfY / Longer) : 2.0;
    Grid.X0 = Box.X.Lo = -SideX;
    Grid.X1 = Box.X.Hi = SideX;
    Grid.Y0 = Box.Y.Lo = -SideY;
    Grid.Y1 = Box.Y.Hi = SideY;

    const THeightRange Target = BuiltInHeightRange();
    const THeightRange Own = HeightRange(Grid);
    if (Own.Empty) {
        const double Middle = Target.Min * 0.5 + Target.Max * 0.5;
        Box.Z = {0.0, 0.0, Middle, Middle};
        return Box;
    }
    Box.Empty = false;
    Box.Z = {Own.Min, Own.Max, Target.Min, Target.Max};
    // Already in the box: nothing to round.
    if (Own.Min == Target.Min && Own.Max == Target.Max) return Box;
    const double Middle = Target.Min * 0.5 + Target.Max * 0.5;
    const double Reach = Target.Max * 0.5 - Target.Min * 0.5;
    // Each height as its place from the middle of its range, -1..1. Near the ends of the
    // doubles the differences are taken in halves, which cannot overflow.
    const bool Moderate = std::fabs(Own.Min) < 1e300 && std::fabs(Own.Max) < 1e300;
    const double OwnReach = Moderate ? (Own.Max - Own.Min) * 0.5 : Own.Max * 0.5 - Own.Min * 0.5;
    const double OwnMiddle = Own.Min + OwnReach;
    if (!(OwnReach > 0.0)) {
        Box.Z.Lo = Box.Z.Hi = Middle;
        for (double& Z : Grid.Z)
            if (!IsGap(Z)) Z = Middle;
        return Box;
    }
    for (double& Z : Grid.Z) {
        if (IsGap(Z)) continue;
        const double Place =
            Moderate ? (Z - OwnMiddle) / OwnReach : (Z * 0.5 - OwnMiddle * 0.5) / (OwnReach * 0.5);
        Z = Middle + std::clamp(Place, -1.0, 1.0) * Reach;
    }
    return Box;
}

TSurfaceBox ShapedBox(const TSurfaceBox& Box, const TAspect& Aspect, double ZScale) {
    // Half of each side in the unit the aspect asks for; halves, as a whole side of two finite
    // ends can overflow.
    const auto World = [](const TAxisScale& A) { return A.Hi * 0.5 - A.Lo * 0.5; };
    const auto Data = [](const TAxisScale& A) { return A.Data1 * 0.5 - A.Data0 * 0.5; };
    std::array<double, 3> Half{};
    switch (Aspect.Kind) {
    case TAspect::TKind::Fitted:
        Half = {World(Box.X), World(Box.Y), World(Box.Z)};
        break;
    case TAspect::TKind::Given:
        Half = {Aspect.X, Aspect.Y, Aspect.Z};
        break;
    case TAspect::TKind::Data:
        Half = {Data(Box.X), Data(Box.Y), Data(Box.Z)};
        break;
    }
    // A flat axis stays flat, whatever side it is given.
    const std::array<const TAxisScale*, 3> Axes{&Box.X, &Box.Y, &Box.Z};
    for (std::size_t a = 0; a < 3; ++a)
        if (!(Axes[a]->Data1 > Axes[a]->Data0) || !(Half[a] > 0.0) || !std::isfinite(Half[a]))
            Half[a] = 0.0;
    // Down to at most 1 before the scale multiplies z, so that nothing overflows.
    const double Longest = std::max({Half[0], Half[1], Half[2]});
    if (!(Longest > 0.0)) return Box;
    for (double& H : Half)
        H /= Longest;
    Half[2] *= std::isfinite(ZScale) && ZScale > 0.0 ? ZScale : 1.0;
    // The largest box of these proportions within the built-in one.
    const THeightRange Heights = BuiltInHeightRange();
    const std::array<double, 3> Room{2.0, 2.0, Heights.Max * 0.5 - Heights.Min * 0.5};
    double Scale = std::numeric_limits<double>::infinity();
    for (std::size_t a = 0; a < 3; ++a)
        if (Half[a] > 0.0) Scale = std::min(Scale, Room[a] / Half[a]);
    if (!std::isfinite(Scale)) return Box;
    TSurfaceBox Shaped = Box;
    const double Middle = Heights.Min * 0.5 + Heights.Max * 0.5;
    const std::array<double, 3> Centre{0.0, 0.0, Middle};
    const std::array<TAxisScale*, 3> Into{&Shaped.X, &Shaped.Y, &Shaped.Z};
    for (std::size_t a = 0; a < 3; ++a) {
        Into[a]->Lo = Centre[a] - Half[a] * Scale;
        Into[a]->Hi = Centre[a] + Half[a] * Scale;
    }
    return Shaped;
}

void Reshape(THeightGrid& Grid, const TSurfaceBox& From, const TSurfaceBox& To) {
    const auto Map = [](double V, const TAxisScale& F, const TAxisScale& T) {
        if (!(F.Hi > F.Lo)) return T.Lo * 0.5 + T.Hi * 0.5;
        return T.Lo + (V - F.Lo) * ((T.Hi - T.Lo) / (F.Hi - F.Lo));
    };
    Grid.X0 = Map(Grid.X0, From.X, To.X);
    Grid.X1 = Map(Grid.X1, From.X, To.X);
    Grid.Y0 = Map(Grid.Y0, From.Y, To.Y);
    Grid.Y1 = Map(Grid.Y1, From.Y, To.Y);
    for (double& Z : Grid.Z)
        if (!IsGap(Z)) Z = Map(Z, From.Z, To.Z);
}

THeightGrid Decimated(const THeightGrid& Grid, int MaxLines) {
    MaxLines = std::max(MaxLines, 2);
    if (!Whole(Grid) || (Grid.Columns <= MaxLines && Grid.Rows <= MaxLines)) return Grid;
    // k lines apart, n = (Side - 1) / k + 1 lines: the smallest k with n <= MaxLines.
    const auto StepFor = [MaxLines](int Side) {
        return int((Side - 1LL + MaxLines - 2) / (MaxLines - 1));
    };
    const int StepI = StepFor(Grid.Columns), StepJ = StepFor(Grid.Rows);
    THeightGrid Coarse;
    Coarse.Columns = (Grid.Columns - 1) / StepI + 1;
    Coarse.Rows = (Grid.Rows - 1) / StepJ + 1;
    Coarse.X0 = Grid.X0;
    Coarse.Y0 = Grid.Y0;
    Coarse.X1 = Grid.X((Coarse.Columns - 1) * StepI);
    Coarse.Y1 = Grid.Y((Coarse.Rows - 1) * StepJ);
    Coarse.Z.reserve(std::size_t(Coarse.Columns) * std::size_t(Coarse.Rows));
    for (int j = 0; j < Coarse.Rows; ++j)
        for (int i = 0; i < Coarse.Columns; ++i)
            Coarse.Z.push_back(Grid.At(i * StepI, j * StepJ));
    return Coarse;
}

namespace {

// A grid point's device pixel, or why it has none the fast way.
struct TPixel {
    std::int16_t X, Y;
};
constexpr std::int16_t Marked = std::numeric_limits<std::int16_t>::min();
constexpr TPixel GapPixel{Marked, 0};     // no height: the pen lifts
constexpr TPixel OutsidePixel{Marked, 1}; // cut by the clip: its line takes the general path
bool IsMarked(TPixel P) {
    return P.X == Marked && (P.Y == 0 || P.Y == 1);
}

} // namespace

void DrawMesh(kernel::TPantoGraph& Plotter, const THeightGrid& Grid, const THook& LineDone) {
    // Nothing to read a line from, or fewer heights than points.
    if (Grid.Columns <= 0 || Grid.Rows <= 0 ||
        Grid.Z.size() < std::size_t(Grid.Columns) * std::size_t(Grid.Rows))
        return;
    // The steps once; each coordinate from its index, as THeightGrid::X and Y give it.
    const double StepX = Grid.StepX(), StepY = Grid.StepY();
    const double X0 = Grid.X0, Y0 = Grid.Y0;
    const double* Z = Grid.Z.data();
    const std::size_t Columns = std::size_t(Grid.Columns), Rows = std::size_t(Grid.Rows);
    const auto Point = [&](std::size_t i, std::size_t j) {
        return kernel::Vec3(double(i) * StepX + X0, double(j) * StepY + Y0, Z[j * Columns + i]);
    };
    // Every point through the plotter once, a row at a time. A line wholly inside the clip
    // region is then drawn pixel to pixel, as DrawTo would draw it; any other takes DrawTo
    // point by point.
    std::vector<TPixel> Pixels(Columns * Rows);
    std::vector<kernel::TVector> Row(Columns);
    std::vector<kernel::TPantoGraph::TMappedPoint> Mapped(Columns);
    for (std::size_t j = 0; j < Rows; ++j) {
        for (std::size_t i = 0; i < Columns; ++i)
            Row[i] = Point(i, j);
        Plotter.MapInside(Row, Mapped);
        for (std::size_t i = 0; i < Columns; ++i) {
            const kernel::TPantoGraph::TMappedPoint M = Mapped[i];
            TPixel& P = Pixels[j * Columns + i];
            P = {M.X, M.Y};
            if (IsGap(Z[j * Columns + i]))
                P = GapPixel;
            else if (!M.Inside || IsMarked(P))
                P = OutsidePixel;
        }
    }
    // Whether the plotter's current point is one that the fast way left unset: a line so
    // drawn leaves the pen where DrawTo would, but not the current point.
    bool OweCurrent = false;
    std::size_t LastI = 0, LastJ = 0;
    // One line of Count points from First, Stride apart in the grid.
    const auto Line = [&](std::size_t First, std::size_t Stride, std::size_t Count) {
        bool Fast = true;
        for (std::size_t k = 0, At = First; k < Count && Fast; ++k, At += Stride) {
            const TPixel P = Pixels[At];
            Fast = !(P.X == OutsidePixel.X && P.Y == OutsidePixel.Y);
        }
        bool PenDown = false;
        for (std::size_t k = 0, At = First; k < Count; ++k, At += Stride) {
            const TPixel P = Pixels[At];
            if (P.X == GapPixel.X && P.Y == GapPixel.Y) {
                PenDown = false;
                continue;
            }
            if (Fast) {
                if (PenDown)
                    Plotter.DevLineTo(P.X, P.Y);
                else
                    Plotter.DevMoveTo(P.X, P.Y);
                OweCurrent = true;
                LastI = At % Columns, LastJ = At / Columns;
            } else {
                const kernel::TVector V = Point(At % Columns, At / Columns);
                if (PenDown)
                    Plotter.DrawTo(V);
                else
                    Plotter.MoveTo(V);
                OweCurrent = false;
            }
            PenDown = true;
        }
    };
    for (std::size_t i = 0; i < Columns; ++i) {
        Line(i, Columns, Rows);
        Call(LineDone);
    }
    for (std::size_t j = 0; j < Rows; ++j) {
        Line(j * Columns, 1, Columns);
        Call(LineDone);
    }
    // The pen is already there; this sets the current point as the last DrawTo would have.
    if (OweCurrent) Plotter.MoveTo(Point(LastI, LastJ));
}

namespace {

// One view of DrawSurface on Plotter, whose window is set.
void DrawView(kernel::TPantoGraph& Plotter, kernel::TCanvas& Canvas, const TSurfaceView& View,
              const THeightGrid& Grid, const THook& LineDone) {
    Canvas.Pen.Color = View.Color;
    const TViewport& V = View.Viewport;
    Plotter.SetView(V.XMin, V.XMax, V.YMin, V.YMax);
    Plotter.SetTransform(ViewMatrix(View.Camera));
    DrawMesh(Plotter, Grid, LineDone);
}

} // namespace

void DrawSurface(kernel::TCanvas& Canvas, const THeightGrid& Grid, const THook& LineDone,
                 const THook& Waiting) {
    if (!Whole(Grid)) return;
    // Views drawn apart go onto a figure canvas, as every output's is.
    auto* Figure = dynamic_cast<kernel::TFigureCanvas*>(&Canvas);
    if (Threads() == 1 || !Figure) {
        kernel::TPantoGraph Plotter(Canvas);
        Plotter.SetWindow(0.0, 1.0, 0.0, 1.0);
        for (const TSurfaceView& View : SurfaceViews)
            DrawView(Plotter, Canvas, View, Grid, LineDone);
        return;
    }
    // A plotter a view: SetView sets everything a view's drawing depends on, so each draws
    // what the one plotter of a single thread would.
    DrawViews(
        *Figure, SurfaceViews.size(), Grid.Z.size(),
        [&Grid](std::size_t k, kernel::TFigureCanvas& On, const THook& Line) {
            kernel::TPantoGraph Plotter(On);
            Plotter.SetWindow(0.0, 1.0, 0.0, 1.0);
            DrawView(Plotter, On, SurfaceViews[k], Grid, Line);
        },
        {}, LineDone, Waiting);
}

void DrawSurface(kernel::TCanvas& Canvas, const TSurfaceHooks& Hooks) {
    // This call's own grid: a call nested from ColumnDone has its own.
    const THeightGrid Heights = BuiltInHeights(Hooks.ColumnDone);
    DrawSurface(Canvas, Heights, Hooks.LineDone);
}

int SurfaceViewAt(double X, double Y) {
    static const std::array<TViewport, SurfaceViews.size()> All = [] {
        std::array<TViewport, SurfaceViews.size()> Result{};
        for (std::size_t i = 0; i < SurfaceViews.size(); ++i)
            Result[i] = SurfaceViews[i].Viewport;
        return Result;
    }();
    return ViewAt(All, X, Y);
}

void DrawSurfaceView(kernel::TCanvas& Canvas, TCamera Camera, const THeightGrid& Grid,
                     kernel::TColor Color, const THook& LineDone) {
    if (!Whole(Grid)) return;
    kernel::TPantoGraph Plotter(Canvas);
    Canvas.Pen.Color = Color;
    Plotter.SetTransform(ViewMatrix(Camera));
    DrawMesh(Plotter, Grid, LineDone);
}

} // namespace wireplot::scenes
