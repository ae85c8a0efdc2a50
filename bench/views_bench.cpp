// Turning a view as the explore window does: one perspective view into a 1000 x 1000 raster,
// white first, from a path of cameras. For each grid of sin(3x) cos(2y) the lines
//     grid N full|lod M ms/frame
//     grid N full|lod M ms/frame plain
// give the median over the frames: full is the whole mesh (drawn when the button is let go),
// lod the level of detail drawn while the button is down (scenes::Decimated); the first pair
// is the picture a user's surface shows by default (hidden lines, axes, title), the second the
// bare mesh. On a machine of more than one core,
//     grid N full M ms/frame on T threads
// follows: the first picture drawn on every core, as the window draws it, timed on the wall
// clock. The sphere viewer's and the built-in surface's views follow. Otherwise a frame is
// timed in the processor time of this one thread, which a machine shared with other work
// leaves nearly unchanged.
//     build/bench/views_bench [frames [grid ...]]
#include "bench/sine_surface.h"
#include "scenes/spheres.h"
#include "scenes/surface.h"
#include "scenes/surface_picture.h"
#include "scenes/threads.h"
#include "wireplot/output/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

using namespace wireplot;

namespace {

constexpr int Side = 1000;

// This thread's processor time, or with Wall the time on the wall clock.
double Ms(bool Wall = false) {
    timespec T{};
    clock_gettime(Wall ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &T);
    return T.tv_sec * 1e3 + T.tv_nsec * 1e-6;
}

scenes::TFittedSurface Surface(int N) {
    return bench::SineSurface(N);
}

using TDraw = std::function<void(kernel::TFigureCanvas&, scenes::TCamera)>;

// A drag around the view: the azimuth on, the elevation up and down.
double MedianFrame(scenes::TCamera Home, int Frames, const TDraw& Draw, bool Wall = false) {
    output::TRasterCanvas Picture(Side, Side);
    std::vector<double> Times;
    for (int i = 0; i < Frames; ++i) {
        const scenes::TCamera Camera{Home.Azimuth + 7.0 * i, Home.Elevation + (i % 10 - 5) * 4.0,
                                     Home.Distance};
        const double Start = Ms(Wall);
        Picture.FillRect(Picture.ClipRect());
        Draw(Picture, Camera);
        Times.push_back(Ms(Wall) - Start);
    }
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

// The explore window's picture of one view of S in Style.
TDraw Picture(const scenes::TFittedSurface& S, scenes::TSurfaceStyle Style) {
    return [&S, Style](kernel::TFigureCanvas& Canvas, scenes::TCamera Camera) mutable {
        Style.View = Camera;
        scenes::DrawSurfacePicture(Canvas, S.Grid, S.Box, Style);
    };
}

} // namespace

int main(int Argc, char** Argv) {
    const int Frames = Argc > 1 ? std::max(1, std::atoi(Argv[1])) : 15;
    const scenes::TCamera Home = scenes::SurfaceViews[0].Camera;
    const scenes::TSurfaceStyle Shown =
        scenes::ResolveSurfaceStyle({}, true, "z = sin(3x) cos(2y)");
    const scenes::TSurfaceStyle Bare; // nothing but the mesh
    std::vector<int> Sides{250, 500, 1000, 4000};
    if (Argc > 2) Sides.clear();
    for (int k = 2; k < Argc; ++k)
        Sides.push_back(std::clamp(std::atoi(Argv[k]), 2, 8000));
    for (const int N : Sides) {
        const scenes::TFittedSurface Full = Surface(N);
        const scenes::TFittedSurface Coarse{scenes::Decimated(Full.Grid), Full.Box};
        // The whole mesh of the largest grid costs a second or more a frame: fewer of them.
        const int FullFrames = N > 1000 ? 3 : Frames;
        for (const auto& [Style, Label] : {std::pair{Shown, ""}, std::pair{Bare, " plain"}}) {
            std::printf("grid %d full %.1f ms/frame%s\n", N,
                        MedianFrame(Home, FullFrames, Picture(Full, Style)), Label);
            std::printf("grid %d lod %.1f ms/frame%s\n", N,
                        MedianFrame(Home, Frames, Picture(Coarse, Style)), Label);
            std::fflush(stdout);
        }
        scenes::SetThreads(0);
        if (const int Cores = scenes::Threads(); Cores > 1)
            std::printf("grid %d full %.1f ms/frame on %d threads\n", N,
                        MedianFrame(Home, FullFrames, Picture(Full, Shown), true), Cores);
        scenes::SetThreads(1);
    }
    const input::THeightGrid BuiltIn = scenes::BuiltInHeights();
    std::printf("built-in surface view %.2f ms/frame\n",
                MedianFrame(Home, Frames, [&](kernel::TFigureCanvas& Canvas, scenes::TCamera C) {
                    scenes::DrawSurfaceView(Canvas, C, BuiltIn, scenes::SurfaceViews[0].Color);
                }));
    std::printf("sphere view %.2f ms/frame\n",
                MedianFrame(scenes::SphereViews[0].Camera, Frames,
                            [](kernel::TFigureCanvas& Canvas, scenes::TCamera C) {
                                scenes::DrawSphereView(Canvas, C);
                            }));
}
