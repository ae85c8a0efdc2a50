// Nanoseconds per DrawTo through the whole pipeline, onto a canvas that does nothing.
//
// The points go round a precomputed ring so the compiler cannot fold them; most of them lie
// inside the view, so the segment is clipped, projected, mapped and drawn, and some leave it.
// The canvas is reached through TCanvas&, a virtual call, as a real canvas would be.
#include "wireplot/kernel/pantograph.h"
#include "wireplot/kernel/viewing.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <numbers>

namespace {

using namespace wireplot::kernel;

// Counts every allocation of the program, to show that drawing a point makes none.
std::size_t Allocations = 0;

class NullCanvas final : public TCanvas {
public:
    TRect ClipRect() const override { return {0, 0, 360, 360}; }
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void FillRect(const TRect&) override {}
};

// Counts what a ring draws, once, outside the timing.
class CountingCanvas final : public TCanvas {
public:
    TRect ClipRect() const override { return {0, 0, 360, 360}; }
    void MoveTo(int, int) override {}
    void LineTo(int, int) override { ++Lines; }
    void FillRect(const TRect&) override {}
    int Lines = 0;
};

constexpr std::size_t RingSize = 256; // a power of two: the index wraps with a mask
using Ring = std::array<TVector, RingSize>;
constexpr double Pi = std::numbers::pi;

// A wobbly loop around the world origin, in and now and then out of the sphere viewer's first
// view (which sees a radius of about 2 around the origin).
Ring SpaceRing() {
    Ring R;
    for (std::size_t i = 0; i < RingSize; ++i) {
        const double a = 2 * Pi * i / RingSize;
        const double r = 1.4 + 0.7 * std::sin(7 * a);
        R[i] = Vec3(r * std::cos(a), r * std::sin(a), 0.6 * std::sin(3 * a));
    }
    return R;
}

// The same points as radius, azimuth and angle from the z axis.
Ring SphericalRing() {
    Ring R = SpaceRing();
    for (TVector& P : R) {
        const double x = P.V[0], y = P.V[1], z = P.V[2];
        const double r = std::sqrt(x * x + y * y + z * z);
        P = Vec3(r, std::atan2(y, x), std::acos(z / r));
    }
    return R;
}

// A loop in the plane around the centre of the window (-1.25 .. 1.25), now and then outside.
Ring PlaneRing() {
    Ring R;
    for (std::size_t i = 0; i < RingSize; ++i) {
        const double a = 2 * Pi * i / RingSize;
        const double r = 0.9 + 0.45 * std::sin(7 * a);
        R[i] = Vec2(r * std::cos(a), r * std::sin(a));
    }
    return R;
}

enum class Setup { Space, Spherical, Plane };

void Prepare(TPantoGraph& Plot, Setup Kind) {
    if (Kind == Setup::Plane) {
        Plot.SetWindow(-1.25, 1.25, -1.25, 1.25);
        return;
    }
    Plot.SetTransform(ViewingMatrix(kEyeSpherical, Pi / 6, Pi / 4, 12, 10, 10, 30));
    if (Kind == Setup::Spherical) Plot.SetCoordSystem(kSpherical);
}

void DrawRing(benchmark::State& State, Setup Kind, const Ring& Points) {
    {
        CountingCanvas Counter;
        TPantoGraph Plot(Counter);
        Prepare(Plot, Kind);
        Plot.MoveTo(Points[RingSize - 1]);
        for (const TVector& P : Points)
            Plot.DrawTo(P);
        State.counters["drawn"] = static_cast<double>(Counter.Lines) / RingSize;
    }
    NullCanvas Canvas;
    TPantoGraph Plot(Canvas);
    Prepare(Plot, Kind);
    Plot.MoveTo(Points[RingSize - 1]);
    std::size_t i = 0;
    const std::size_t Before = Allocations;
    for (auto _ : State) {
        Plot.DrawTo(Points[i & (RingSize - 1)]);
        ++i;
    }
    benchmark::DoNotOptimize(Plot.PenX());
    State.counters["allocations"] = static_cast<double>(Allocations - Before);
    State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations()));
}

// (a) A space point through a 4 x 4 viewing matrix, the pyramid clip and the perspective.
void DrawToSpace(benchmark::State& State) {
    DrawRing(State, Setup::Space, SpaceRing());
}
// (b) The same points given as radius and angles.
void DrawToSpherical(benchmark::State& State) {
    DrawRing(State, Setup::Spherical, SphericalRing());
}
// (c) A plane point clipped against the window.
void DrawToPlane(benchmark::State& State) {
    DrawRing(State, Setup::Plane, PlaneRing());
}

BENCHMARK(DrawToSpace);
BENCHMARK(DrawToSpherical);
BENCHMARK(DrawToPlane);

} // namespace

void* operator new(std::size_t Size) {
    ++Allocations;
    if (void* P = std::malloc(Size ? Size : 1)) return P;
    throw std::bad_alloc();
}
void operator delete(void* P) noexcept {
    std::free(P);
}
void operator delete(void* P, std::size_t) noexcept {
    std::free(P);
}
