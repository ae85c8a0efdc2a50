// Nanoseconds per mesh segment: a 1000 x 1000 surface in the four views of the surface scene,
// onto a canvas that does nothing (the scene and the kernel alone) and onto a 2000 x 2000
// raster (as an export to PNG draws it).
#include "bench/sine_surface.h"
#include "scenes/surface.h"
#include "wireplot/output/raster.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>

using namespace wireplot;

namespace {

class NullCanvas final : public kernel::TCanvas {
public:
    explicit NullCanvas(int Side) : Side_(Side) {}
    kernel::TRect ClipRect() const override { return {0, 0, Side_, Side_}; }
    void MoveTo(int, int) override {}
    void LineTo(int, int) override { ++Lines; }
    void FillRect(const kernel::TRect&) override {}
    long long Lines = 0;

private:
    int Side_;
};

input::THeightGrid Grid(int Side) {
    return bench::SineSurface(Side).Grid;
}

// Segments a view draws at most: every line of both families.
double Segments(const input::THeightGrid& G) {
    return 2.0 * G.Columns * (G.Rows - 1);
}

void FourViewsNull(benchmark::State& State) {
    const input::THeightGrid G = Grid(int(State.range(0)));
    NullCanvas Canvas(2000);
    for (auto _ : State)
        scenes::DrawSurface(Canvas, G);
    State.counters["segment"] =
        benchmark::Counter(4 * Segments(G), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}
BENCHMARK(FourViewsNull)->Arg(1000)->Unit(benchmark::kMillisecond);

// View 0 alone, wholly inside its pyramid.
void OneViewNull(benchmark::State& State) {
    const input::THeightGrid G = Grid(int(State.range(0)));
    NullCanvas Canvas(1000);
    const scenes::TSurfaceView& V = scenes::SurfaceViews[0];
    for (auto _ : State)
        scenes::DrawSurfaceView(Canvas, V.Camera, G, V.Color);
    State.counters["segment"] = benchmark::Counter(
        Segments(G), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(OneViewNull)->Arg(1000)->Unit(benchmark::kMillisecond);

void FourViewsRaster(benchmark::State& State) {
    const input::THeightGrid G = Grid(int(State.range(0)));
    output::TRasterCanvas Picture(2000, 2000);
    for (auto _ : State) {
        scenes::DrawSurface(Picture, G);
        benchmark::DoNotOptimize(Picture.Pixels().data());
    }
    State.counters["segment"] =
        benchmark::Counter(4 * Segments(G), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}
BENCHMARK(FourViewsRaster)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
