// The whole picture of a user's surface against its plain mesh: sin(3x) cos(2y) on a 1000 x
// 1000 grid, its four views (or one, as --view and the explore window draw it) into a
// 1000 x 1000 raster with text, as --export draws a PNG (build/bench/surface_picture_bench).
// Plain: the mesh alone. Hidden and axes: hidden lines, axes with values and names, the
// title. Coloured: the same coloured by height, with the colour bar. Filled against Mesh: the
// default picture of a formula (filled, lit, coloured by height, lines every few pixels,
// smoothed) and its hidden mesh (--no-fill, smoothed), one view into 2000 x 2000 pixels on every
// core; the Unsmoothed pair with --no-antialias.
#include "bench/sine_surface.h"
#include "scenes/surface_picture.h"
#include "scenes/threads.h"
#include "wireplot/output/raster.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace wireplot;

namespace {

constexpr int Points = 1000;
constexpr int Side = 1000;

const scenes::TFittedSurface& Surface() {
    static const scenes::TFittedSurface Fitted = bench::SineSurface(Points);
    return Fitted;
}

enum class TKind { Plain, HiddenAndAxes, Coloured };

void Picture(benchmark::State& State, TKind Kind, bool OneView) {
    const scenes::TFittedSurface& S = Surface();
    scenes::TSurfaceRequest Request;
    Request.Hidden = Request.Axes = Kind != TKind::Plain;
    Request.ColourByHeight = Kind == TKind::Coloured;
    Request.Fill = false;
    if (Kind == TKind::Plain) Request.Title = "";
    if (OneView) Request.View = scenes::TCamera{45, 30, 15};
    Request.Antialias = false;
    const scenes::TSurfaceStyle Style =
        scenes::ResolveSurfaceStyle(Request, true, "z = sin(3*x)*cos(2*y)");
    output::TRasterCanvas Canvas(Side, Side);
    for (auto _ : State) {
        Canvas.Brush.Color = kernel::clWhite;
        Canvas.FillRect(Canvas.ClipRect());
        scenes::DrawSurfacePicture(Canvas, S.Grid, S.Box, Style);
        benchmark::DoNotOptimize(Canvas.Pixels().data());
    }
}

void PlainViews(benchmark::State& S) {
    Picture(S, TKind::Plain, false);
}
void HiddenAndAxesViews(benchmark::State& S) {
    Picture(S, TKind::HiddenAndAxes, false);
}
void ColouredViews(benchmark::State& S) {
    Picture(S, TKind::Coloured, false);
}
void PlainView(benchmark::State& S) {
    Picture(S, TKind::Plain, true);
}
void HiddenAndAxesView(benchmark::State& S) {
    Picture(S, TKind::HiddenAndAxes, true);
}
// The default picture of a user's surface, or its mesh alone, smoothed as by default or not,
// on every core.
void Default(benchmark::State& State, bool Fill, bool Smooth) {
    const scenes::TFittedSurface& S = Surface();
    scenes::TSurfaceRequest Request;
    Request.Fill = Fill;
    Request.Antialias = Smooth;
    const scenes::TSurfaceStyle Style =
        scenes::ResolveSurfaceStyle(Request, true, "z = sin(3*x)*cos(2*y)");
    const int Before = scenes::Threads();
    scenes::SetThreads(0);
    output::TRasterCanvas Canvas(2 * Side, 2 * Side);
    for (auto _ : State) {
        Canvas.Brush.Color = kernel::clWhite;
        Canvas.FillRect(Canvas.ClipRect());
        scenes::DrawSurfacePicture(Canvas, S.Grid, S.Box, Style);
        benchmark::DoNotOptimize(Canvas.Colours().data());
    }
    scenes::SetThreads(Before);
}
void Filled(benchmark::State& S) {
    Default(S, true, true);
}
void Mesh(benchmark::State& S) {
    Default(S, false, true);
}
void FilledUnsmoothed(benchmark::State& S) {
    Default(S, true, false);
}
void MeshUnsmoothed(benchmark::State& S) {
    Default(S, false, false);
}

// The explore window's frame while a view is dragged: the coarse grid the window turns
// (Decimated), filled and lit as by default, into 800 x 800 pixels on every core.
void CoarseFrame(benchmark::State& State) {
    const scenes::TFittedSurface& S = Surface();
    const input::THeightGrid Coarse = scenes::Decimated(S.Grid);
    scenes::TSurfaceRequest Request;
    Request.View = scenes::TCamera{60, 30, 15};
    // As the window draws it while the mouse moves.
    Request.Antialias = false;
    const scenes::TSurfaceStyle Style =
        scenes::ResolveSurfaceStyle(Request, true, "z = sin(3*x)*cos(2*y)");
    const int Before = scenes::Threads();
    scenes::SetThreads(0);
    output::TRasterCanvas Canvas(Side * 4 / 5, Side * 4 / 5);
    for (auto _ : State) {
        Canvas.Brush.Color = kernel::clWhite;
        Canvas.FillRect(Canvas.ClipRect());
        scenes::DrawSurfacePicture(Canvas, Coarse, S.Box, Style);
        benchmark::DoNotOptimize(Canvas.Colours().data());
    }
    scenes::SetThreads(Before);
}

BENCHMARK(PlainViews)->Unit(benchmark::kMillisecond);
BENCHMARK(HiddenAndAxesViews)->Unit(benchmark::kMillisecond);
BENCHMARK(ColouredViews)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainView)->Unit(benchmark::kMillisecond);
BENCHMARK(HiddenAndAxesView)->Unit(benchmark::kMillisecond);
BENCHMARK(MeshUnsmoothed)->Unit(benchmark::kMillisecond);
BENCHMARK(FilledUnsmoothed)->Unit(benchmark::kMillisecond);
BENCHMARK(Mesh)->Unit(benchmark::kMillisecond);
BENCHMARK(Filled)->Unit(benchmark::kMillisecond);
BENCHMARK(CoarseFrame)->Unit(benchmark::kMillisecond);

} // namespace
