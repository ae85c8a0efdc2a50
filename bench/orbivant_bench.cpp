// The sphere viewer's drawing: the scene into a bitmap, and a Draw Spheres click with its 630
// repaints on the offscreen platform against the same repaints alone.
#include "bench/shown_window.h"
#include "orbivant/drawsph.h"
#include "platform/bitmap.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace wireplot;

namespace {

void DrawSpheresIntoBitmap(benchmark::State& State) {
    platform::TBitmap Bitmap(int(State.range(0)), int(State.range(0)));
    for (auto _ : State) {
        orbivant::DrawSpheres(Bitmap.Canvas(), 2);
        benchmark::DoNotOptimize(Bitmap.Image().constBits());
    }
    // 910 moves and draws per view, nine views.
    State.SetItemsProcessed(State.iterations() * 9 * 910);
}
BENCHMARK(DrawSpheresIntoBitmap)->Arg(360)->Arg(224)->Unit(benchmark::kMicrosecond);

void DrawSpheresClick(benchmark::State& State) {
    TShownWindow<orbivant::TDrawDemo> Shown;
    for (auto _ : State) {
        Shown.Window.DrawButton->click();
        State.PauseTiming();
        QCoreApplication::processEvents();
        State.ResumeTiming();
    }
}
BENCHMARK(DrawSpheresClick)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the click cannot do without: 315 immediate repaints of each picture.
void BareRepaints(benchmark::State& State) {
    TShownWindow<orbivant::TDrawDemo> Shown;
    for (auto _ : State) {
        for (int i = 0; i < 315; ++i)
            Shown.Window.ImageBig->RepaintNow();
        for (int i = 0; i < 315; ++i)
            Shown.Window.ImageSmall->RepaintNow();
        State.PauseTiming();
        QCoreApplication::processEvents();
        State.ResumeTiming();
    }
}
BENCHMARK(BareRepaints)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
