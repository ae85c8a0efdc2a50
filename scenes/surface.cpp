#include "scenes/surface.h"

#include "kernel/algebra.h"
#include "kernel/viewing.h"

namespace scenes {

namespace {

struct TView {
    kernel::TColor Color;
    double XMin, XMax, YMin, YMax;
    double Elevation, Distance;
};

// Upper right, upper left, lower left, lower right; all from azimuth 45 degrees.
constexpr TView Views[] = {
    {kernel::clRed, 0.5, 1.0, 0.5, 1.0, 30.0, 15.0},
    {kernel::clGreen, 0.0, 0.5, 0.5, 1.0, 30.0, 5.0},
    {kernel::clBlue, 0.0, 0.5, 0.0, 0.5, 0.0, 15.0},
    {kernel::clPurple, 0.5, 1.0, 0.0, 0.5, 90.0, 15.0},
};

constexpr double First = -2.0;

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
    const TGridAxes Axes{GridPoints, GridPoints, First, 0.1, First, 0.1};
    const auto HeightAt = [&Heights](int i, int j) { return Heights[i][j]; };
    for (const TView& View : Views) {
        Canvas.Pen.Color = View.Color;
        Plotter.SetView(View.XMin, View.XMax, View.YMin, View.YMax);
        const double Azimuth = DegToRad(45.0);
        const double Elevation = DegToRad(View.Elevation);
        const double Distance = View.Distance;
        const TMatrix M = ViewingMatrix(1, Azimuth, Elevation, Distance, 4.0, 4.0, 10.0);
        Plotter.SetTransform(M);
        DrawMesh(Plotter, Axes, HeightAt, Hooks.LineDone);
    }
}

} // namespace scenes
