#include "scenes/surface.h"

#include "wireplot/kernel/algebra.h"
#include "wireplot/kernel/viewing.h"

#include <algorithm>

namespace scenes {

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

void DrawMesh(kernel::TPantoGraph& Plotter, const THeightGrid& Grid, const THook& LineDone) {
    // The steps once; each coordinate from its index, as THeightGrid::X and Y give it.
    const double StepX = Grid.StepX(), StepY = Grid.StepY();
    const double X0 = Grid.X0, Y0 = Grid.Y0;
    const double* Z = Grid.Z.data();
    const std::size_t Columns = std::size_t(Grid.Columns);
    // One point of a line: moved to after a gap or at the start, drawn to otherwise.
    bool PenDown = false;
    const auto Visit = [&](int i, int j) {
        const double Height = Z[std::size_t(j) * Columns + std::size_t(i)];
        if (IsGap(Height)) {
            PenDown = false;
            return;
        }
        const kernel::TVector P = kernel::Vec3(i * StepX + X0, j * StepY + Y0, Height);
        if (PenDown)
            Plotter.DrawTo(P);
        else
            Plotter.MoveTo(P);
        PenDown = true;
    };
    for (int i = 0; i < Grid.Columns; ++i) {
        PenDown = false;
        for (int j = 0; j < Grid.Rows; ++j)
            Visit(i, j);
        Call(LineDone);
    }
    for (int j = 0; j < Grid.Rows; ++j) {
        PenDown = false;
        for (int i = 0; i < Grid.Columns; ++i)
            Visit(i, j);
        Call(LineDone);
    }
}

void DrawSurface(kernel::TCanvas& Canvas, const THeightGrid& Grid, const THook& LineDone) {
    if (!Whole(Grid)) return;
    kernel::TPantoGraph Plotter(Canvas);
    Plotter.SetWindow(0.0, 1.0, 0.0, 1.0);
    for (const TSurfaceView& View : SurfaceViews) {
        Canvas.Pen.Color = View.Color;
        const TViewport& V = View.Viewport;
        Plotter.SetView(V.XMin, V.XMax, V.YMin, V.YMax);
        Plotter.SetTransform(ViewMatrix(View.Camera));
        DrawMesh(Plotter, Grid, LineDone);
    }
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
                     kernel::TColor Color) {
    if (!Whole(Grid)) return;
    kernel::TPantoGraph Plotter(Canvas);
    Canvas.Pen.Color = Color;
    Plotter.SetTransform(ViewMatrix(Camera));
    DrawMesh(Plotter, Grid, {});
}

} // namespace scenes
