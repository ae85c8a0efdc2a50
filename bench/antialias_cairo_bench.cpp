// Smoothing measured against Cairo, the drawing library Debian ships that would do it for us:
// the default picture of sin(3x) cos(2y) on a 1000 x 1000 grid (filled and lit with lines
// every few pixels, and its hidden mesh) into 2000 x 2000 pixels on one thread, drawn by our
// raster smoothed and by a Cairo image surface taking the same canvas calls (lines 1 pixel
// wide, antialiased; cells filled antialiased, which leaves seams between them, and aliased,
// which does not). Cairo's canvas writes no text; ours does. Built when Cairo is found
// (build/bench/antialias_cairo_bench).
#include "bench/sine_surface.h"
#include "scenes/surface_picture.h"
#include "scenes/threads.h"
#include "wireplot/output/raster.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <string_view>

using namespace wireplot;

namespace {

constexpr int Points = 1000;
constexpr int Side = 2000;

const scenes::TFittedSurface& Surface() {
    static const scenes::TFittedSurface Fitted = bench::SineSurface(Points);
    return Fitted;
}

// The canvas calls as Cairo drawing; text only measured, roughly, for the layout.
class TCairoCanvas final : public kernel::TFigureCanvas {
public:
    TCairoCanvas(int Width, int Height, cairo_antialias_t Fills)
        : Surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width, Height)),
          Cairo_(cairo_create(Surface_)), Fills_(Fills), Width_(Width), Height_(Height) {
        cairo_set_line_width(Cairo_, 1.0);
        cairo_set_line_cap(Cairo_, CAIRO_LINE_CAP_SQUARE);
    }
    ~TCairoCanvas() override {
        cairo_destroy(Cairo_);
        cairo_surface_destroy(Surface_);
    }
    TCairoCanvas(const TCairoCanvas&) = delete;
    TCairoCanvas& operator=(const TCairoCanvas&) = delete;

    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override {
        X_ = X;
        Y_ = Y;
    }
    void LineTo(int X, int Y) override {
        Colour(Pen.Color);
        cairo_set_antialias(Cairo_, CAIRO_ANTIALIAS_DEFAULT);
        cairo_move_to(Cairo_, X_ + 0.5, Y_ + 0.5);
        cairo_line_to(Cairo_, X + 0.5, Y + 0.5);
        cairo_stroke(Cairo_);
        MoveTo(X, Y);
    }
    void FillRect(const kernel::TRect& R) override {
        Colour(Brush.Color);
        cairo_set_antialias(Cairo_, Fills_);
        cairo_rectangle(Cairo_, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
        cairo_fill(Cairo_);
    }
    void Polygon(std::span<const kernel::TPoint> Points) override {
        if (Points.size() < 3) return;
        Colour(Brush.Color);
        cairo_set_antialias(Cairo_, Fills_);
        cairo_move_to(Cairo_, Points[0].X, Points[0].Y);
        for (std::size_t k = 1; k < Points.size(); ++k)
            cairo_line_to(Cairo_, Points[k].X, Points[k].Y);
        cairo_close_path(Cairo_);
        cairo_fill(Cairo_);
    }
    void TextOut(int, int, std::string_view, kernel::TAnchor, int) override {}
    kernel::TTextSize TextExtent(std::string_view Text, int Size) const override {
        return {int(Text.size()) * Size * 6 / 10, Size * 12 / 10};
    }
    unsigned char* Pixels() {
        cairo_surface_flush(Surface_);
        return cairo_image_surface_get_data(Surface_);
    }

private:
    void Colour(kernel::TColor C) {
        cairo_set_source_rgb(Cairo_, (C & 0xFF) / 255.0, (C >> 8 & 0xFF) / 255.0,
                             (C >> 16 & 0xFF) / 255.0);
    }
    cairo_surface_t* Surface_;
    cairo_t* Cairo_;
    cairo_antialias_t Fills_;
    int Width_, Height_;
    int X_ = 0, Y_ = 0;
};

scenes::TSurfaceStyle Style(bool Fill) {
    scenes::TSurfaceRequest Request;
    Request.Fill = Fill;
    return scenes::ResolveSurfaceStyle(Request, true, "z = sin(3*x)*cos(2*y)");
}

void Ours(benchmark::State& State, bool Fill) {
    const scenes::TFittedSurface& S = Surface();
    const scenes::TSurfaceStyle Drawn = Style(Fill);
    const int Before = scenes::Threads();
    scenes::SetThreads(1);
    output::TRasterCanvas Canvas(Side, Side);
    for (auto _ : State) {
        Canvas.Brush.Color = kernel::clWhite;
        Canvas.FillRect(Canvas.ClipRect());
        scenes::DrawSurfacePicture(Canvas, S.Grid, S.Box, Drawn);
        benchmark::DoNotOptimize(Canvas.Colours().data());
    }
    scenes::SetThreads(Before);
}

void Cairo(benchmark::State& State, bool Fill, cairo_antialias_t Fills) {
    const scenes::TFittedSurface& S = Surface();
    const scenes::TSurfaceStyle Drawn = Style(Fill);
    const int Before = scenes::Threads();
    scenes::SetThreads(1);
    TCairoCanvas Canvas(Side, Side, Fills);
    for (auto _ : State) {
        Canvas.Brush.Color = kernel::clWhite;
        Canvas.FillRect(Canvas.ClipRect());
        scenes::DrawSurfacePicture(Canvas, S.Grid, S.Box, Drawn);
        benchmark::DoNotOptimize(Canvas.Pixels());
    }
    scenes::SetThreads(Before);
}

void OursFilled(benchmark::State& S) {
    Ours(S, true);
}
void OursMesh(benchmark::State& S) {
    Ours(S, false);
}
void CairoFilledSeamless(benchmark::State& S) {
    Cairo(S, true, CAIRO_ANTIALIAS_NONE);
}
void CairoFilledSmoothCells(benchmark::State& S) {
    Cairo(S, true, CAIRO_ANTIALIAS_DEFAULT);
}
void CairoMesh(benchmark::State& S) {
    Cairo(S, false, CAIRO_ANTIALIAS_NONE);
}

} // namespace

BENCHMARK(OursFilled)->Unit(benchmark::kMillisecond);
BENCHMARK(CairoFilledSeamless)->Unit(benchmark::kMillisecond);
BENCHMARK(CairoFilledSmoothCells)->Unit(benchmark::kMillisecond);
BENCHMARK(OursMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(CairoMesh)->Unit(benchmark::kMillisecond);
