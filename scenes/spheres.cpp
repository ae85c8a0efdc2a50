#include "scenes/spheres.h"

#include "kernel/pantograph.h"
#include "kernel/viewing.h"

#include <cstdint>

namespace scenes {

namespace {

struct TPerspectiveView {
    double XMin, XMax, YMin, YMax;
    double Azimuth, Elevation;
};

struct TParallelView {
    double XMin, XMax, YMin, YMax;
    std::uint8_t Projection;
};

// Bottom row, then middle row, each from left to right.
constexpr TPerspectiveView PerspectiveViews[] = {
    {0, 0.33, 0, 0.33, 30, 45},       {0.33, 0.67, 0, 0.33, 45, 45},
    {0.67, 1.0, 0, 0.33, 60, 45},     {0, 0.33, 0.33, 0.67, 30, 60},
    {0.33, 0.67, 0.33, 0.67, 60, 60}, {0.67, 1.0, 0.33, 0.67, 30, 90},
};

// The top row: onto the xy, xz and yz planes.
constexpr TParallelView ParallelViews[] = {
    {0, 0.33, 0.67, 1.0, 0},
    {0.33, 0.67, 0.67, 1.0, 1},
    {0.67, 1.0, 0.67, 1.0, 2},
};

} // namespace

void DrawSpheres(kernel::TCanvas& Canvas, const THook& PieceDone) {
    using namespace kernel;
    TPantoGraph Plotter(Canvas);

    const auto MoveTo3 = [&](double a, double b, double c) { Plotter.MoveTo(Vec3(a, b, c)); };
    const auto DrawTo3 = [&](double a, double b, double c) { Plotter.DrawTo(Vec3(a, b, c)); };

    const auto DrawCube = [&] {
        Canvas.Pen.Color = clRed;
        Plotter.SetCoordSystem(0);
        MoveTo3(1, 1, 1);
        DrawTo3(-1, 1, 1);
        DrawTo3(-1, -1, 1);
        DrawTo3(1, -1, 1);
        DrawTo3(1, 1, 1);
        DrawTo3(1, 1, -1);
        DrawTo3(-1, 1, -1);
        DrawTo3(-1, -1, -1);
        DrawTo3(1, -1, -1);
        DrawTo3(1, 1, -1);
        MoveTo3(-1, 1, -1);
        DrawTo3(-1, 1, 1);
        MoveTo3(-1, -1, 1);
        DrawTo3(-1, -1, -1);
        MoveTo3(1, -1, -1);
        DrawTo3(1, -1, 1);
        Call(PieceDone);
    };

    const auto DrawSphere = [&] {
        const double r = 1.0;
        Plotter.SetCoordSystem(1);
        Canvas.Pen.Color = clFuchsia;
        for (int i = 1; i <= 9; ++i) {
            const double Phi = DegToRad(i * 18.0);
            MoveTo3(r, 0, Phi);
            for (int j = 1; j <= 40; ++j)
                DrawTo3(r, DegToRad(j * 9.0), Phi);
            Call(PieceDone);
        }
        Canvas.Pen.Color = clBlue;
        for (int j = 1; j <= 25; ++j) {
            const double Theta = DegToRad(j * 14.4);
            MoveTo3(r, Theta, 0);
            for (int i = 1; i <= 20; ++i)
                DrawTo3(r, Theta, DegToRad(i * 9.0));
            Call(PieceDone);
        }
    };

    for (const TPerspectiveView& View : PerspectiveViews) {
        Plotter.SetView(View.XMin, View.XMax, View.YMin, View.YMax);
        const double Azimuth = DegToRad(View.Azimuth);
        const double Elevation = DegToRad(View.Elevation);
        const TMatrix M = ViewingMatrix(1, Azimuth, Elevation, 12, 10, 10, 30);
        Plotter.SetTransform(M);
        DrawCube();
        DrawSphere();
    }
    for (const TParallelView& View : ParallelViews) {
        Plotter.SetWindow(-1.25, 1.25, -1.25, 1.25);
        Plotter.SetView(View.XMin, View.XMax, View.YMin, View.YMax);
        Plotter.SetProjection(View.Projection);
        Plotter.SetClipping(0);
        Plotter.ClearTransform(1);
        DrawCube();
        DrawSphere();
    }
}

} // namespace scenes
