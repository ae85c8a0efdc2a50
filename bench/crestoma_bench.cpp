// The surface viewer's drawing: the scene into the 400 x 400 bitmap, and a Draw click with its
// 328 repaints and 41 pumps on the offscreen platform against the same repaints and pumps alone.
#include "bench/shown_window.h"
#include "crestoma/surfform.h"
#include "platform/bitmap.h"
#include "platform/pump.h"
#include "scenes/surface.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace wireplot;

namespace {

void ComputeHeights(benchmark::State& State) {
    input::THeightGrid Heights;
    for (auto _ : State) {
        scenes::ComputeHeights(Heights, [] {});
        benchmark::DoNotOptimize(Heights.Z.data());
    }
    State.SetItemsProcessed(State.iterations() * scenes::GridPoints * scenes::GridPoints);
}
BENCHMARK(ComputeHeights)->Unit(benchmark::kMicrosecond);

void DrawSurfaceIntoBitmap(benchmark::State& State) {
    platform::TBitmap Bitmap(400, 400);
    for (auto _ : State) {
        crestoma::DrawSurface(Bitmap.Canvas());
        benchmark::DoNotOptimize(Bitmap.Image().constBits());
    }
    // 82 moves and 3,280 draws per view, four views.
    State.SetItemsProcessed(State.iterations() * 4 * (82 + 3280));
}
BENCHMARK(DrawSurfaceIntoBitmap)->Unit(benchmark::kMicrosecond);

void DrawClick(benchmark::State& State) {
    TShownWindow<crestoma::TSurface> Shown;
    for (auto _ : State) {
        Shown.Window.DrawButton->click();
        State.PauseTiming();
        QCoreApplication::processEvents();
        State.ResumeTiming();
    }
}
BENCHMARK(DrawClick)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the click cannot do without: 41 pumps and 328 immediate repaints of the picture.
void BareRepaintsAndPumps(benchmark::State& State) {
    TShownWindow<crestoma::TSurface> Shown;
    for (auto _ : State) {
        for (int i = 0; i < 41; ++i)
            platform::ProcessMessages();
        for (int i = 0; i < 328; ++i)
            Shown.Window.Image->RepaintNow();
        State.PauseTiming();
        QCoreApplication::processEvents();
        State.ResumeTiming();
    }
}
BENCHMARK(BareRepaintsAndPumps)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
