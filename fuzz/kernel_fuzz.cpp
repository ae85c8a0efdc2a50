// Any sequence of the kernel's public calls with any numbers (not a number, infinities, the
// largest and the subnormal doubles among them) on a canvas that checks what reaches it.
// After every call: each canvas coordinate fits in signed 16 bits, and while clipping is on
// each one that a world-coordinate call drew lies inside the viewport. A visible clip has
// finite ends in the region. Any violation aborts with the call that caused it.
#include "wireplot/kernel/pantograph.h"
#include "wireplot/kernel/viewing.h"

#include "fuzz_support.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>

using namespace wireplot::kernel;

namespace {

// Aborting is what makes libFuzzer keep the input that led here. Call is the step's kind in the
// switch below, and A and B are a pixel's coordinates where the caller has one.
[[noreturn]] void Fail(const char* What, int Call, long A = 0, long B = 0) {
    std::fprintf(stderr, "kernel_fuzz: %s (call kind %d; %ld, %ld)\n", What, Call, A, B);
    std::abort();
}

// Remembers the pixels drawn since the last check, without allocating.
class TCheckingCanvas final : public TCanvas {
public:
    TCheckingCanvas(int Width, int Height) : Clip_{0, 0, Width, Height} {}
    TRect ClipRect() const override { return Clip_; }
    void MoveTo(int X, int Y) override { Note(X, Y); }
    void LineTo(int X, int Y) override { Note(X, Y); }
    // Fills leave no mark, so only moves and lines are held to the checks.
    void FillRect(const TRect&) override {}

    // The extremes mean something only while Count is above zero. Setting Count to 0 is the whole
    // reset, since the next pixel overwrites all four.
    int Count = 0, XMin = 0, XMax = 0, YMin = 0, YMax = 0;

private:
    void Note(int X, int Y) {
        // The first pixel seeds both ends. Starting from the zeros instead would stretch the range
        // to the origin: a lone pixel at (50, 70) must give 50..50 and 70..70.
        if (Count++ == 0) XMin = XMax = X, YMin = YMax = Y;
        XMin = std::min(XMin, X), XMax = std::max(XMax, X);
        YMin = std::min(YMin, Y), YMax = std::max(YMax, Y);
    }
    TRect Clip_;
};

// Geometry that means something: small numbers in 64ths.
double Real(FuzzedDataProvider& In) {
    // 4096 parts of 1/64 give numbers from -64 to 64; the special values and raw bit patterns
    // still come through as well.
    return wireplot::fuzzsupport::Real(In, 64, 4096);
}

TVector Vector(FuzzedDataProvider& In) {
    switch (In.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return Vec2(Real(In), Real(In));
    case 1:
    case 2:
        return Vec3(Real(In), Real(In), Real(In));
    default:
        // Any signed byte as Dim, negative ones included, so the kernel also meets vectors that
        // its own constructors would not build.
        return TVector{In.ConsumeIntegral<std::int8_t>(), {Real(In), Real(In), Real(In), Real(In)}};
    }
}

TMatrix Matrix(FuzzedDataProvider& In) {
    // Case 5 recurses, yet the depth is bounded by the input: once the bytes run out,
    // ConsumeIntegralInRange returns its lower bound, so case 0 is taken and the recursion ends.
    switch (In.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return Mat3(Real(In), Real(In), Real(In), Real(In), Real(In), Real(In), Real(In), Real(In),
                    Real(In));
    case 1:
        return Mat4(Real(In), Real(In), Real(In), Real(In), Real(In), Real(In), Real(In), Real(In),
                    Real(In), Real(In), Real(In), Real(In), Real(In), Real(In), Real(In), Real(In));
    case 2:
        return RotationMatrix(In.ConsumeIntegral<std::uint8_t>(),
                              static_cast<TAxis>(In.ConsumeIntegralInRange(0, 3)), Real(In),
                              In.ConsumeIntegral<std::uint8_t>());
    case 3:
        return ScalingMatrix(Vector(In));
    case 4:
        return TranslationMatrix(Vector(In));
    case 5: {
        // The first factor is taken in a statement of its own, which fixes which bytes go to which
        // factor; two calls within one argument list could run in either order.
        const TMatrix A = Matrix(In);
        return MatMul(A, Matrix(In));
    }
    default:
        return ViewingMatrix(In.ConsumeIntegral<std::uint8_t>(), Real(In), Real(In), Real(In),
                             Real(In), Real(In), Real(In));
    }
}

void Print(const char* Name, const TVector& P) {
    // Seventeen significant digits identify a double exactly, so a failing clip can be rebuilt
    // from the report.
    std::fprintf(stderr, "  %s: Dim %d (%.17g, %.17g, %.17g, %.17g)\n", Name, int{P.Dim}, P.V[0],
                 P.V[1], P.V[2], P.V[3]);
}

// A visible clip's ends are finite and in the region: the window, or the pyramid.
void CheckClip(const TPantoGraph& Plot, const TVector& A0, const TVector& B0, const TVector& A,
               const TVector& B) {
    // Ends of unequal or other dimensions have no region to be tested against; for them it is
    // enough that ClipLine returns.
    if (A.Dim != B.Dim || (A.Dim != 3 && A.Dim != 4)) return;
    for (const TVector& P : {A, B}) {
        const double x = P.V[0], y = P.V[1], z = P.V[2];
        const bool Finite =
            std::isfinite(x) && std::isfinite(y) && (P.Dim == 3 || std::isfinite(z));
        // The bounds are exact, without slack for rounding. In the pyramid x and y may reach z
        // either way: at z = 2, x = -2 is inside and x = 2.5 is not. A negative z admits nothing,
        // and z = 0 only the apex.
        const bool Inside = P.Dim == 3 ? Plot.WinXMin() <= x && x <= Plot.WinXMax() &&
                                             Plot.WinYMin() <= y && y <= Plot.WinYMax()
                                       : -z <= x && x <= z && -z <= y && y <= z;
        if (Finite && Inside) continue;
        Print("from", A0), Print("to", B0), Print("clipped from", A), Print("clipped to", B);
        std::fprintf(stderr, "  window %.17g .. %.17g, %.17g .. %.17g\n", Plot.WinXMin(),
                     Plot.WinXMax(), Plot.WinYMin(), Plot.WinYMax());
        Fail(Finite ? "visible clip with an end outside the region"
                    : "visible clip with an end that is not finite",
             12);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The kernel's reports are part of its behaviour, but millions of them only slow the search.
    std::cout.rdbuf(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzedDataProvider In(Data, Size);
    // The tolerance is kept outside Plot and kind 17 changes it. Without this reset a result could
    // depend on the inputs run before, and a saved failure might not repeat alone.
    SetTolerance(DefaultTolerance);
    // Sides up to 70000 go well past 32767, so the 16-bit check is tried on canvases larger than
    // such coordinates can span.
    TCheckingCanvas Canvas(In.ConsumeIntegralInRange(1, 70000),
                           In.ConsumeIntegralInRange(1, 70000));
    TPantoGraph Plot(Canvas);
    // The cap bounds the time one input takes. Stopping at the last byte matters too, as an empty
    // provider would go on yielding kind 0.
    for (int Steps = 0; Steps < 256 && In.remaining_bytes() > 0; ++Steps) {
        const int Kind = In.ConsumeIntegralInRange(0, 19);
        switch (Kind) {
        case 0:
            Plot.DevMoveTo(In.ConsumeIntegral<std::int16_t>(), In.ConsumeIntegral<std::int16_t>());
            break;
        case 1:
            Plot.DevLineTo(In.ConsumeIntegral<std::int16_t>(), In.ConsumeIntegral<std::int16_t>());
            break;
        case 2:
            Plot.SetCoordMode(In.ConsumeIntegral<std::uint8_t>());
            break;
        case 3:
            Plot.SetClipping(In.ConsumeIntegral<std::uint8_t>());
            break;
        case 4:
            Plot.SetProjection(In.ConsumeIntegral<std::uint8_t>());
            break;
        case 5:
            Plot.SetCoordSystem(In.ConsumeIntegral<std::uint8_t>());
            break;
        case 6:
            Plot.ClearTransform(In.ConsumeIntegral<std::uint8_t>());
            break;
        case 7:
            Plot.SetTransform(Matrix(In));
            break;
        case 8:
            Plot.SetWindow(Real(In), Real(In), Real(In), Real(In));
            break;
        case 9:
            Plot.SetView(Real(In), Real(In), Real(In), Real(In));
            break;
        case 10:
            (void)Plot.Project(Vector(In));
            break;
        case 11: {
            std::int16_t X, Y;
            Plot.WorldToDevice(Vector(In), X, Y);
            break;
        }
        case 12: {
            const TVector A0 = Vector(In), B0 = Vector(In);
            // ClipLine changes the ends in place, so it works on copies and the originals stay for
            // the report.
            TVector A = A0, B = B0;
            // Visible starts without a value, so ClipLine has to set it on every path before it is
            // read below.
            bool Visible;
            Plot.ClipLine(A, B, Visible);
            if (Visible) CheckClip(Plot, A0, B0, A, B);
            break;
        }
        case 13: {
            TVector R = Vector(In);
            Plot.ApplyTransform(Vector(In), R);
            break;
        }
        case 14:
            Plot.MoveTo(Vector(In));
            break;
        case 15:
        case 16:
            Plot.DrawTo(Vector(In));
            break;
        case 17:
            // Any double may become the tolerance, not a number included, and it stays in force
            // for the remaining steps of this input.
            SetTolerance(Real(In));
            break;
        case 18:
            (void)ToCartesian(In.ConsumeIntegral<std::uint8_t>(), Vector(In));
            break;
        default:
            (void)VecMatMul(VecAdd(Vector(In), Vector(In)), Matrix(In));
            (void)SnapZero(DegToRad(Real(In)));
            break;
        }
        // Nothing was drawn, so the extremes are left over from an earlier step and must not be
        // judged.
        if (Canvas.Count == 0) continue;
        constexpr int Low = std::numeric_limits<std::int16_t>::min();
        constexpr int High = std::numeric_limits<std::int16_t>::max();
        if (Canvas.XMin < Low || Canvas.XMax > High || Canvas.YMin < Low || Canvas.YMax > High)
            Fail("canvas pixel outside 16 bits", Kind, Canvas.XMin, Canvas.YMin);
        // Device calls draw where they are told; every other drawing obeys the clipping.
        if (Kind != 1 && Plot.Clipping() != kClippingOff) {
            // View coordinates rise upwards while canvas rows run downwards, so the limits swap.
            // With MaxY 359 and a view from 100 to 300, the rows allowed are 59 to 259.
            const int Top = Plot.MaxY() - Plot.ViewYMax(), Bottom = Plot.MaxY() - Plot.ViewYMin();
            if (Canvas.XMin < Plot.ViewXMin() || Canvas.XMax > Plot.ViewXMax() ||
                Canvas.YMin < Top || Canvas.YMax > Bottom)
                Fail("canvas pixel outside the viewport with clipping on", Kind, Canvas.XMin,
                     Canvas.YMin);
        }
        // Forgetting the pixels after each step ties a violation to the call that drew it, and
        // keeps pixels drawn under an earlier viewport from being tested against a new one.
        Canvas.Count = 0;
    }
    SetTolerance(DefaultTolerance);
    return 0;
}
