#include "scenes/surface.h"

#include "kernel/algebra.h"
#include "kernel/viewing.h"

#include <algorithm>

namespace scenes {

namespace {

constexpr double First = -2.0;
constexpr TGridAxes Axes{GridPoints, GridPoints, First, 0.1, First, 0.1};

// The viewing matrix of a view: the eye's azimuth first, then its elevation.
kernel::TMatrix ViewMatrix(TCamera Camera) {
    using kernel::DegToRad;
    const double Azimuth = DegToRad(Camera.Azimuth);
    const double Elevation = DegToRad(Camera.Elevation);
    const double Distance = Camera.Distance;
    return kernel::ViewingMatrix(1, Azimuth, Elevation, Distance, 4.0, 4.0, 10.0);
}

// From the index, never by adding steps up: no rounding error accumulates along a line.
double GridCoordinate(int Index, double Step, double From) {
    return Index * Step + From;
}

} // namespace

void DrawMesh(kernel::TPantoGraph& Plotter, const TGridAxes& Axes,
              const std::function<double(int, int)>& HeightAt, const THook& LineDone) {
    const auto Point = [&](int i, int j) {
        return kernel::Vec3(GridCoordinate(i, Axes.XStep, Axes.XFirst),
                            GridCoordinate(j, Axes.YStep, Axes.YFirst), HeightAt(i, j));
    };
    for (int i = 0; i < Axes.Columns; ++i) {
        for (int j = 0; j < Axes.Rows; ++j) {
            if (j == 0)
                Plotter.MoveTo(Point(i, j));
            else
                Plotter.DrawTo(Point(i, j));
        }
        Call(LineDone);
    }
    for (int j = 0; j < Axes.Rows; ++j) {
        for (int i = 0; i < Axes.Columns; ++i) {
            if (i == 0)
                Plotter.MoveTo(Point(i, j));
            else
                Plotter.DrawTo(Point(i, j));
        }
        Call(LineDone);
    }
}

void ComputeHeights(THeights& Heights, const THook& ColumnDone) {
    const double StepX = 0.1;
    const double StepY = 0.1;
    for (int j = GridPoints - 1; j >= 0; --j) {
        const double y = GridCoordinate(j, StepY, First);
        const double y2 = y * y;
        for (int i = 0; i < GridPoints; ++i) {
            const double x = GridCoordinate(i, StepX, First);
            const double x2 = x * x;
            const double r2 = x2 + y2;
            // The one 0/0 of the grid, at the origin, is never divided.
            if (kernel::SnapZero(r2) == 0.0)
                Heights[i][j] = 0.0;
            else
                Heights[i][j] = (x * y) * (x2 - y2) / r2;
        }
        Call(ColumnDone);
    }
}

void DrawSurface(kernel::TCanvas& Canvas, const TSurfaceHooks& Hooks) {
    using namespace kernel;
    // On this call's stack: a call nested from ColumnDone has its own grid.
    THeights Heights;
    ComputeHeights(Heights, Hooks.ColumnDone);

    TPantoGraph Plotter(Canvas);
    Plotter.SetWindow(0.0, 1.0, 0.0, 1.0);
    const auto HeightAt = [&Heights](int i, int j) { return Heights[i][j]; };
    for (const TSurfaceView& View : SurfaceViews) {
        Canvas.Pen.Color = View.Color;
        const TViewport& V = View.Viewport;
        Plotter.SetView(V.XMin, V.XMax, V.YMin, V.YMax);
        Plotter.SetTransform(ViewMatrix(View.Camera));
        DrawMesh(Plotter, Axes, HeightAt, Hooks.LineDone);
    }
}

TSurfaceGrid SurfaceGrid() {
    THeights Heights;
    ComputeHeights(Heights, {});
    TSurfaceGrid Grid{Axes, {}};
    Grid.Heights.reserve(std::size_t(GridPoints) * GridPoints);
    for (int i = 0; i < GridPoints; ++i)
        for (int j = 0; j < GridPoints; ++j)
            Grid.Heights.push_back(Heights[i][j]);
    return Grid;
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

void DrawSurfaceView(kernel::TCanvas& Canvas, TCamera Camera, const TSurfaceGrid& Grid,
                     kernel::TColor Color) {
    // A grid with fewer heights than points draws nothing rather than read past them.
    const std::size_t Points =
        std::size_t(std::max(Grid.Axes.Columns, 0)) * std::size_t(std::max(Grid.Axes.Rows, 0));
    if (Points == 0 || Grid.Heights.size() < Points) return;
    kernel::TPantoGraph Plotter(Canvas);
    Canvas.Pen.Color = Color;
    Plotter.SetTransform(ViewMatrix(Camera));
    DrawMesh(Plotter, Grid.Axes, [&Grid](int i, int j) { return Grid.At(i, j); }, {});
}

} // namespace scenes
