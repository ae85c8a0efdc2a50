// Turning a view: one perspective view at 1000 x 1000 from 100 cameras into a raster, each
// frame on a white picture, as the window of a view draws it while it is dragged.
#include "scenes/spheres.h"
#include "scenes/surface.h"
#include "wireplot/output/raster.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int Side = 1000;
constexpr int Frames = 100;

// A drag around the view: the azimuth once round, the elevation up and down, the eye
// nearer and farther.
std::vector<scenes::TCamera> Cameras(scenes::TCamera Home) {
    std::vector<scenes::TCamera> Result;
    for (int i = 0; i < Frames; ++i)
        Result.push_back({Home.Azimuth + 3.6 * i, Home.Elevation + (i % 20 - 10) * 4.0,
                          Home.Distance * (0.8 + 0.004 * i)});
    return Result;
}

template <class Draw> void Turn(benchmark::State& State, scenes::TCamera Home, Draw DrawView) {
    const std::vector<scenes::TCamera> Path = Cameras(Home);
    output::TRasterCanvas Picture(Side, Side);
    for (auto _ : State)
        for (const scenes::TCamera& Camera : Path) {
            Picture.FillRect(Picture.ClipRect());
            DrawView(Picture, Camera);
            benchmark::DoNotOptimize(Picture.Pixels().data());
        }
    // Seconds per frame.
    State.counters["frame"] = benchmark::Counter(
        Frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void SphereView(benchmark::State& State) {
    Turn(State, scenes::SphereViews[0].Camera,
         [](kernel::TCanvas& Canvas, scenes::TCamera C) { scenes::DrawSphereView(Canvas, C); });
}
BENCHMARK(SphereView)->Unit(benchmark::kMillisecond);

void SurfaceView(benchmark::State& State) {
    const scenes::THeightGrid Grid = scenes::BuiltInHeights();
    Turn(State, scenes::SurfaceViews[0].Camera,
         [&Grid](kernel::TCanvas& Canvas, scenes::TCamera C) {
             scenes::DrawSurfaceView(Canvas, C, Grid, scenes::SurfaceViews[0].Color);
         });
}
BENCHMARK(SurfaceView)->Unit(benchmark::kMillisecond);

// The near view of the surface overfills its picture: most of the mesh is clipped.
void NearSurfaceView(benchmark::State& State) {
    const scenes::THeightGrid Grid = scenes::BuiltInHeights();
    Turn(State, scenes::SurfaceViews[1].Camera,
         [&Grid](kernel::TCanvas& Canvas, scenes::TCamera C) {
             scenes::DrawSurfaceView(Canvas, C, Grid, scenes::SurfaceViews[1].Color);
         });
}
BENCHMARK(NearSurfaceView)->Unit(benchmark::kMillisecond);

} // namespace
