// Hidden lines against the plain mesh: one view of a 1000 x 1000 grid, 1,998,000 segments,
// drawn plain and hidden (build/bench/hidden_bench). "segment" is the time per mesh segment.
// Two canvases: one that does nothing, for the scene's own cost, and a 1000 x 1000 raster,
// for the cost of a picture.
#include "kernel/figure.h"
#include "kernel/viewing.h"
#include "output/raster.h"
#include "scenes/hidden.h"
#include "scenes/surface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int Points = 1000;
constexpr int Side = 1000;
constexpr double Segments = 2.0 * Points * (Points - 1);

const scenes::THeightGrid& Grid() {
    static const scenes::THeightGrid Heights = [] {
        scenes::THeightGrid G;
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
    void MoveTo(int X, int) override { benchmark::DoNotOptimize(X); }
    void LineTo(int X, int) override { benchmark::DoNotOptimize(X); }
    void FillRect(const kernel::TRect&) override {}
    void TextOut(int, int, std::string_view, kernel::TAnchor, int) override {}
    kernel::TTextSize TextExtent(std::string_view, int) const override { return {}; }
    void Polygon(std::span<const kernel::TPoint> Points) override {
        benchmark::DoNotOptimize(Points.data());
    }
};

// The raster's lines, and polygons filled row by row at pixel centres.
class TPictureCanvas : public kernel::TFigureCanvas {
public:
    TPictureCanvas() : Raster(Side, Side) {}
    kernel::TRect ClipRect() const override { return Raster.ClipRect(); }
    void MoveTo(int X, int Y) override { Raster.MoveTo(X, Y); }
    void LineTo(int X, int Y) override {
        Raster.Pen.Color = Pen.Color;
        Raster.LineTo(X, Y);
    }
    void FillRect(const kernel::TRect& R) override {
        Raster.Brush.Color = Brush.Color;
        Raster.FillRect(R);
    }
    void TextOut(int, int, std::string_view, kernel::TAnchor, int) override {}
    kernel::TTextSize TextExtent(std::string_view, int) const override { return {}; }
    void Polygon(std::span<const kernel::TPoint> Points) override {
        Raster.Brush.Color = Brush.Color;
        int Top = Side, Bottom = -1;
        for (const kernel::TPoint& P : Points)
            Top = std::min(Top, P.Y), Bottom = std::max(Bottom, P.Y);
        for (int y = std::max(Top, 0); y <= std::min(Bottom, Side - 1); ++y) {
            double Left = Side, Right = -1;
            for (std::size_t k = 0; k < Points.size(); ++k) {
                const kernel::TPoint A = Points[k], B = Points[(k + 1) % Points.size()];
                if (y < std::min(A.Y, B.Y) || y > std::max(A.Y, B.Y)) continue;
                const double xa =
                    A.Y == B.Y ? A.X : A.X + double(y - A.Y) * (B.X - A.X) / (B.Y - A.Y);
                const double xb = A.Y == B.Y ? B.X : xa;
                Left = std::min({Left, xa, xb});
                Right = std::max({Right, xa, xb});
            }
            if (Left <= Right)
                Raster.FillRect({int(std::ceil(Left)), y, int(std::floor(Right)) + 1, y + 1});
        }
    }
    output::TRasterCanvas Raster;
};

template <class TCanvas, bool Hidden> void Mesh(benchmark::State& State, scenes::TCamera Camera) {
    const scenes::THeightGrid& G = Grid();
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
