#include "scenes/surface.h"

#include "wireplot/kernel/algebra.h"
#include "wireplot/kernel/viewing.h"

#include <algorithm>

namespace scenes {

namespace {

// The viewing matrix of a view: the eye's azimuth first, then its elevation.
kernel::TMatrix ViewMatrix(TCamera Camera) {
    using kernel::DegToRad;
    const double Azimuth = DegToRad(Camera.Azimuth);
    const double Elevation = DegToRad(Camera.Elevation);
    const double Distance = Camera.Distance;
    return kernel::ViewingMatrix(kernel::kEyeSpherical, Azimuth, Elevation, Distance, 4.0, 4.0,
                                 10.0);
}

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

void FitIntoBuiltInBox(THeightGrid& Grid) {
    Grid.X0 = -2.0;
    Grid.X1 = 2.0;
    Grid.Y0 = -2.0;
    Grid.Y1 = 2.0;
    const THeightRange Box = BuiltInHeightRange();
    const THeightRange Own = HeightRange(Grid);
    if (Own.Empty) return;
    // Each ratio is >= 0 and 0 only for a side without heights; dividing by the larger keeps
    // both sides inside the box. Heights divided by it cannot overflow: |Z| / Extent <= 1.2.
    const double Extent = std::max(Own.Max / Box.Max, Own.Min / Box.Min);
    if (!(Extent > 0.0)) return;
    for (double& Z : Grid.Z)
        Z /= Extent;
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
