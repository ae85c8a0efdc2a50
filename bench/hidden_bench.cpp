// Hidden lines against the plain mesh: one view of a 1000 x 1000 grid, 1,998,000 segments,
// drawn plain and hidden (build/bench/hidden_bench). "segment" is the time per mesh segment.
// Two canvases: one that does nothing, for the scene's own cost, and a 1000 x 1000 raster,
// for the cost of a picture.
#include "scenes/hidden.h"
#include "scenes/surface.h"
#include "wireplot/kernel/figure.h"
#include "wireplot/kernel/viewing.h"
#include "wireplot/output/raster.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

using namespace wireplot;

namespace {

constexpr int Points = 1000;
constexpr int Side = 1000;
// Each of the 1000 lines of a family has 999 segments, and there are two families: 2 * 1000 * 999.
// The leading 2.0 makes the whole product a double.
constexpr double Segments = 2.0 * Points * (Points - 1);

// The static is filled on the first call and then shared by every benchmark here. Mesh calls this
// before its timed loop, so sampling and fitting never count as drawing time.
const input::THeightGrid& Grid() {
    static const input::THeightGrid Heights = [] {
        input::THeightGrid G;
        G.Columns = G.Rows = Points;
        G.Z.resize(std::size_t(Points) * Points);
        for (int j = 0; j < Points; ++j)
            for (int i = 0; i < Points; ++i)
                G.At(i, j) = std::sin(3 * G.X(i)) * std::cos(2 * G.Y(j));
        scenes::FitIntoBuiltInBox(G);
        return G;
    }();
    return Heights;
}

// Takes every call and does nothing with it.
class TNullCanvas : public kernel::TFigureCanvas {
public:
    kernel::TRect ClipRect() const override { return {0, 0, Side, Side}; }
    // Handing the coordinate to DoNotOptimize makes the compiler treat it as used, so the work
    // that led to it cannot be dropped.
    void MoveTo(int X, int) override { benchmark::DoNotOptimize(X); }
    void LineTo(int X, int) override { benchmark::DoNotOptimize(X); }
    void FillRect(const kernel::TRect&) override {}
    void TextOut(int, int, std::string_view, kernel::TAnchor, int) override {}
    kernel::TTextSize TextExtent(std::string_view, int) const override { return {}; }
    void Polygon(std::span<const kernel::TPoint> Points) override {
        benchmark::DoNotOptimize(Points.data());
        ++Polygons;
    }
    // Adds up over all passes, since Mesh keeps one canvas for the whole run; Mesh divides it by
    // the passes at the end.
    long long Polygons = 0;
};

// The picture's own raster.
class TPictureCanvas : public output::TRasterCanvas {
public:
    // Takes no arguments so that Mesh can declare either kind of canvas in the same way.
    TPictureCanvas() : TRasterCanvas(Side, Side) {}
};

// The canvas is made once, outside the timing, while the plotter and its transform are set up anew
// in each pass and so are part of the time measured.
template <class TCanvas, bool Hidden> void Mesh(benchmark::State& State, scenes::TCamera Camera) {
    const input::THeightGrid& G = Grid();
    TCanvas Canvas;
    for (auto _ : State) {
        kernel::TPantoGraph Plotter(Canvas);
        Plotter.SetTransform(kernel::ViewingMatrix(
            kernel::kEyeSpherical, kernel::DegToRad(Camera.Azimuth),
            kernel::DegToRad(Camera.Elevation), Camera.Distance, 4.0, 4.0, 10.0));
        if (Hidden)
            scenes::DrawHiddenMesh(Plotter, Canvas, G, Camera);
        else
            scenes::DrawMesh(Plotter, G, {});
    }
    // Only TNullCanvas has Polygons, so the test must be "if constexpr": with a plain "if" the
    // raster instantiation would not compile. Read after the loop, 20 polygons over 10 passes give
    // 2 fills.
    if constexpr (std::is_same_v<TCanvas, TNullCanvas>)
        if (Hidden) State.counters["fills"] = double(Canvas.Polygons) / double(State.iterations());
    // The rate is segments times passes over the time, and kInvert turns it into seconds per
    // segment: a pass of 20 ms shows as about 10 ns. The divisor is the full mesh, however many
    // segments the view really draws.
    State.counters["segment"] = benchmark::Counter(
        Segments, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

constexpr scenes::TCamera Far{45, 30, 15}, Near{45, 30, 5};

void PlainMesh(benchmark::State& S) {
    Mesh<TNullCanvas, false>(S, Far);
}
void HiddenMesh(benchmark::State& S) {
    Mesh<TNullCanvas, true>(S, Far);
}
void PlainMeshNear(benchmark::State& S) {
    Mesh<TNullCanvas, false>(S, Near);
}
void HiddenMeshNear(benchmark::State& S) {
    Mesh<TNullCanvas, true>(S, Near);
}
void PlainMeshPicture(benchmark::State& S) {
    Mesh<TPictureCanvas, false>(S, Far);
}
void HiddenMeshPicture(benchmark::State& S) {
    Mesh<TPictureCanvas, true>(S, Far);
}
BENCHMARK(PlainMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(HiddenMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainMeshNear)->Unit(benchmark::kMillisecond);
BENCHMARK(HiddenMeshNear)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainMeshPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(HiddenMeshPicture)->Unit(benchmark::kMillisecond);

} // namespace
