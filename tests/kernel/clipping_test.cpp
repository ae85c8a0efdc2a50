#include "wireplot/kernel/pantograph.h"

#include "tests/kernel/kernel_test_util.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

using namespace wireplot;

using namespace wireplot::kernel;
using kerneltest::Show;
using wireplot::testsupport::TRecordingCanvas;

namespace {

struct ClipCase {
    const char* Name;
    TVector A, B;
    bool Visible;
    TVector ClippedA, ClippedB; // read only when Visible
    double Tolerance = 0;       // 0: the clipped ends are exact
};

void ExpectClip(const TPantoGraph& Plot, const ClipCase& Case) {
    SCOPED_TRACE(Case.Name);
    TVector A = Case.A, B = Case.B;
    bool Visible = !Case.Visible;
    Plot.ClipLine(A, B, Visible);
    ASSERT_EQ(Visible, Case.Visible) << Show(A) << " - " << Show(B);
    if (!Visible) return;
    const auto& E = Case.ClippedA.V;
    const auto& F = Case.ClippedB.V;
    if (Case.A.Dim == 3) {
        EXPECT_TRUE(kerneltest::IsVector(A, 3, {E[0], E[1], 1}, Case.Tolerance));
        EXPECT_TRUE(kerneltest::IsVector(B, 3, {F[0], F[1], 1}, Case.Tolerance));
    } else {
        EXPECT_TRUE(kerneltest::IsVector(A, 4, {E[0], E[1], E[2], 1}, Case.Tolerance));
        EXPECT_TRUE(kerneltest::IsVector(B, 4, {F[0], F[1], F[2], 1}, Case.Tolerance));
    }
}

class Clipping : public testing::Test {
protected:
    TRecordingCanvas Canvas{360, 360};
    TPantoGraph Plot{Canvas};
};

// The part of A + s (B - A), 0 <= s <= 1, inside the region bounded by the half-spaces
// f(P) >= 0 of the four functions Inside; lo > hi when there is none.
template <class F>
void VisibleInterval(const TVector& A, const TVector& B, F Inside, double& Lo, double& Hi) {
    Lo = 0, Hi = 1;
    for (int i = 0; i < 4; ++i) {
        const double f0 = Inside(i, A), f1 = Inside(i, B), d = f1 - f0;
        if (d == 0) {
            if (f0 < 0) Hi = -1;
            continue;
        }
        const double s = -f0 / d;
        if (d > 0)
            Lo = std::max(Lo, s);
        else
            Hi = std::min(Hi, s);
    }
}

// Checks ClipLine against an independent interval clip on many random segments: what comes
// back visible is exactly the part inside, with A on A's side; what is refused has no part
// inside worth a pixel.
template <class F>
void ExpectMatchesIntervalClip(const TPantoGraph& Plot, int Dim, F Inside, double Spread) {
    std::mt19937_64 Random(12345);
    std::uniform_real_distribution<double> U(-Spread, Spread);
    int Visible = 0, Refused = 0;
    for (int n = 0; n < 50000; ++n) {
        const TVector A0 =
            Dim == 3 ? Vec2(U(Random), U(Random)) : Vec3(U(Random), U(Random), U(Random));
        const TVector B0 =
            Dim == 3 ? Vec2(U(Random), U(Random)) : Vec3(U(Random), U(Random), U(Random));
        double Lo, Hi;
        VisibleInterval(A0, B0, Inside, Lo, Hi);
        TVector A = A0, B = B0;
        bool Seen;
        Plot.ClipLine(A, B, Seen);
        const std::string Where = Show(A0) + " - " + Show(B0);
        if (!Seen) {
            ++Refused;
            ASSERT_LE(Hi - Lo, 1e-9) << Where;
            continue;
        }
        ++Visible;
        ASSERT_GE(Hi - Lo, -1e-9) << Where << " clipped to " << Show(A) << " - " << Show(B);
        // Where A and B lie on the original segment, as parameters and as distances off it.
        double d[3], L2 = 0, sA = 0, sB = 0;
        for (int k = 0; k < Dim - 1; ++k) {
            d[k] = B0.V[k] - A0.V[k];
            L2 += d[k] * d[k];
        }
        for (int k = 0; k < Dim - 1; ++k) {
            sA += (A.V[k] - A0.V[k]) * d[k] / L2;
            sB += (B.V[k] - A0.V[k]) * d[k] / L2;
        }
        for (int k = 0; k < Dim - 1; ++k) {
            ASSERT_NEAR(A.V[k], A0.V[k] + sA * d[k], 1e-9 * Spread) << Where;
            ASSERT_NEAR(B.V[k], A0.V[k] + sB * d[k], 1e-9 * Spread) << Where;
        }
        ASSERT_NEAR(sA, Lo, 1e-9) << Where;
        ASSERT_NEAR(sB, Hi, 1e-9) << Where;
        ASSERT_EQ(A.V[Dim - 1], 1.0);
        ASSERT_EQ(B.V[Dim - 1], 1.0);
    }
    // Both outcomes were exercised in earnest.
    EXPECT_GT(Visible, 5000);
    EXPECT_GT(Refused, 5000);
}

} // namespace

TEST_F(Clipping, WindowCases) {
    const ClipCase Cases[] = {
        {"inside", Vec2(0.2, 0.2), Vec2(0.8, 0.9), true, Vec2(0.2, 0.2), Vec2(0.8, 0.9)},
        {"both left", Vec2(-1, 0.2), Vec2(-0.5, 0.9), false, {}, {}},
        {"both above", Vec2(0.1, 1.5), Vec2(0.9, 1.1), false, {}, {}},
        {"end right", Vec2(0.5, 0.5), Vec2(1.5, 0.5), true, Vec2(0.5, 0.5), Vec2(1, 0.5)},
        {"end below", Vec2(0.5, 0.5), Vec2(0.5, -1), true, Vec2(0.5, 0.5), Vec2(0.5, 0)},
        {"start above", Vec2(0.25, 2), Vec2(0.25, 0.5), true, Vec2(0.25, 1), Vec2(0.25, 0.5)},
        {"edges count as inside", Vec2(1, 0.5), Vec2(0, 0), true, Vec2(1, 0.5), Vec2(0, 0)},
        {"past the top-left corner", Vec2(-1, 0.5), Vec2(0.5, 2), false, {}, {}},
        {"through two corners", Vec2(-1, -1), Vec2(2, 2), true, Vec2(0, 0), Vec2(1, 1)},
        {"right to left keeps A's side", Vec2(2, 0.5), Vec2(-1, 0.5), true, Vec2(1, 0.5),
         Vec2(0, 0.5)},
        {"touching a corner", Vec2(-1, 0), Vec2(1, 2), true, Vec2(0, 1), Vec2(0, 1)},
        {"through two sides", Vec2(0.5, -1), Vec2(1.5, 1), true, Vec2(1, 0), Vec2(1, 0)},
        {"diagonal across", Vec2(-0.5, 0.25), Vec2(0.5, 1.25), true, Vec2(0, 0.75), Vec2(0.25, 1)},
    };
    for (const auto& Case : Cases)
        ExpectClip(Plot, Case);
}

TEST_F(Clipping, WindowEdgesComeFromThePlottersWindow) {
    Plot.SetWindow(-2, 2, 10, 12);
    ExpectClip(Plot, {"wide window", Vec2(0, 11), Vec2(4, 12), true, Vec2(0, 11), Vec2(2, 11.5)});
    ExpectClip(Plot, {"under it", Vec2(0, 9), Vec2(1, 9.5), false, {}, {}});
    ExpectClip(Plot, {"left of it", Vec2(-4, 10), Vec2(0, 12), true, Vec2(-2, 11), Vec2(0, 12)});
}

TEST_F(Clipping, PyramidCases) {
    const ClipCase Cases[] = {
        {"inside", Vec3(0, 0, 1), Vec3(0.5, -0.5, 2), true, Vec3(0, 0, 1), Vec3(0.5, -0.5, 2)},
        {"onto x = z", Vec3(0, 0, 1), Vec3(2, 0, 1), true, Vec3(0, 0, 1), Vec3(1, 0, 1)},
        {"onto y = -z", Vec3(0, 0, 1), Vec3(0, -3, 1), true, Vec3(0, 0, 1), Vec3(0, -1, 1)},
        {"start on x = z", Vec3(3, 0, 1), Vec3(0, 0, 1), true, Vec3(1, 0, 1), Vec3(0, 0, 1)},
        {"onto x = -z", Vec3(-3, 0.5, 1), Vec3(0, 0.5, 1), true, Vec3(-1, 0.5, 1), Vec3(0, 0.5, 1)},
        {"onto y = z", Vec3(0.2, 0.5, 1), Vec3(0.2, 4.5, 3), true, Vec3(0.2, 0.5, 1),
         Vec3(0.2, 1.5, 1.5)},
        {"faces count as inside", Vec3(1, 1, 1), Vec3(-2, 2, 2), true, Vec3(1, 1, 1),
         Vec3(-2, 2, 2)},
        {"the apex is inside", Vec3(0, 0, 0), Vec3(0, 0, 1), true, Vec3(0, 0, 0), Vec3(0, 0, 1)},
        {"both beyond x = z", Vec3(2, 0, 1), Vec3(3, 0, 1), false, {}, {}},
        {"two faces in turn", Vec3(0, 0, 1), Vec3(3, 3, 1), true, Vec3(0, 0, 1), Vec3(1, 1, 1)},
    };
    for (const auto& Case : Cases)
        ExpectClip(Plot, Case);
    ExpectClip(Plot, {"near the face y = z", Vec3(0.5, 0, 1), Vec3(0.5, 3, 1.5), true,
                      Vec3(0.5, 0, 1), Vec3(0.5, 1.2, 1.2), 1e-15});
}

TEST_F(Clipping, SegmentsBehindTheEye) {
    const double Third = 1.0 / 3;
    const ClipCase Cases[] = {
        {"wholly behind", Vec3(0, 0, -1), Vec3(0, 0, -2), false, {}, {}},
        {"behind, off the axis", Vec3(0.1, 0.1, -1), Vec3(-0.1, -0.1, -2), false, {}, {}},
        {"behind, crossing under the apex", Vec3(5, 5, -1), Vec3(-5, -5, -1), false, {}, {}},
        {"from behind through the apex", Vec3(0, 0, -1), Vec3(0, 0, 1), true, Vec3(0, 0, 0),
         Vec3(0, 0, 1)},
        {"from in front through the apex", Vec3(0, 0, 2), Vec3(0, 0, -2), true, Vec3(0, 0, 2),
         Vec3(0, 0, 0)},
        {"from in front to behind, off the axis", Vec3(0.5, 0, 1), Vec3(0.5, 0, -1), true,
         Vec3(0.5, 0, 1), Vec3(0.5, 0, 0.5), 1e-15},
        {"from behind into the pyramid", Vec3(0, 0, -1), Vec3(0.5, 0.5, 1), true,
         Vec3(Third, Third, Third), Vec3(0.5, 0.5, 1), 1e-15},
    };
    for (const auto& Case : Cases)
        ExpectClip(Plot, Case);
}

// Regression: a segment wholly beyond the face x = z that ends behind the eye was cut at
// that face's plane beyond its own start, and came back "visible" as a stray point there.
TEST_F(Clipping, SegmentBeyondOneFaceIntoTheBackIsRefused) {
    ExpectClip(Plot, {"beyond x = z", Vec3(2, 0, 1), Vec3(1, 0, -2), false, {}, {}});
    ExpectClip(Plot, {"beyond y = z", Vec3(0, 2, 1), Vec3(0, 1, -2), false, {}, {}});
    ExpectClip(Plot, {"beyond x = -z and y = z",
                      Vec3(1.6981414189812183, 1.1462443266554487, 0.97634955335811524),
                      Vec3(0.7944466898622764, -0.64083267530598409, -1.5123822213326146),
                      false,
                      {},
                      {}});
}

// Cut by cut, the parameter underflows to 0 and the end flips between x = z and x = -z without
// settling; the loop ends all the same, and the visible part from the apex on is found.
TEST_F(Clipping, CutThatCannotSettleEndsWithTheVisiblePart) {
    ExpectClip(Plot, {"tiny behind, huge in front", Vec3(0, 0, -1e-200), Vec3(0, 0, 1e200), true,
                      Vec3(0, 0, 0), Vec3(0, 0, 1e200)});
}

// Regressions: rounding near a face, an edge or a corner used to give a non-finite end, an
// endless back and forth between two faces, or a piece cut short.
TEST_F(Clipping, RoundingNearTheBoundaryKeepsWhatIsVisible) {
    const double Ulp = 2.220446049250313e-16;
    const ClipCase Cases[] = {
        {"an end one ulp beyond y = z", Vec3(0, 1 + Ulp, 1), Vec3(0, 1e3, 1e3), true,
         Vec3(0, 1e3, 1e3), Vec3(0, 1e3, 1e3)},
        {"from edge to edge of the pyramid", Vec3(0.1, 0.1, 0.1), Vec3(-2, -2, 1.8), true,
         Vec3(0.1, 0.1, 0.1), Vec3(-0.95, -0.95, 0.95), 1e-15},
        {"cut at the largest doubles",
         Vec3(1.9800838564189708e-309, -7.6016184016900663e-148, -1e308),
         Vec3(-1.7976931348623157e308, -61.53125, 1.7976931348623157e308), true,
         Vec3(-1.7976931348623157e308, -61.53125, 1.7976931348623157e308),
         Vec3(-1.7976931348623157e308, -61.53125, 1.7976931348623157e308)},
        {"along the window's top edge", Vec2(1.3003181912652413, 1 - Ulp / 2),
         Vec2(-0.49769698365453846, 1 + Ulp), true, Vec2(1, 1), Vec2(0.70097979962531469, 1),
         1e-14},
    };
    for (const auto& Case : Cases)
        ExpectClip(Plot, Case);
}

// Found by fuzzing: with an infinite window edge the cut of the largest doubles overflowed
// and came back visible with ends that were not numbers. At this scale the segment passes the
// window within rounding: nothing, or a point of the window, is right.
TEST_F(Clipping, WindowWithAnInfiniteEdgeCutsFiniteEnds) {
    Plot.SetWindow(-1.4821969375237396e-323, 4.9406564584124654e-324, -HUGE_VAL, -56.09375);
    TVector A = Vec2(1.7976931348623157e308, 1.7976931348623157e308), B = Vec2(-1e308, -1e308);
    bool Visible = true;
    Plot.ClipLine(A, B, Visible);
    for (const TVector& P : {A, B})
        if (Visible) {
            EXPECT_TRUE(Plot.WinXMin() <= P.V[0] && P.V[0] <= Plot.WinXMax()) << Show(P);
            EXPECT_TRUE(Plot.WinYMin() <= P.V[1] && P.V[1] <= Plot.WinYMax()) << Show(P);
        }
    Plot.SetWindow(-1, 1, -HUGE_VAL, -56);
    ExpectClip(Plot, {"up the open strip", Vec2(0, -1e308), Vec2(0, 1.7976931348623157e308), true,
                      Vec2(0, -1e308), Vec2(0, -56)});
}

// A point at infinity or not a number has no place on a segment that could be drawn.
TEST_F(Clipping, EndsThatAreNotFiniteAreNotVisible) {
    const double Inf = HUGE_VAL, NaN = std::nan("");
    const ClipCase Cases[] = {
        {"infinite on a face", Vec3(0, 0, 1), Vec3(Inf, 0, Inf), false, {}, {}},
        {"infinitely far ahead", Vec3(0, 0, 1), Vec3(0, 0, Inf), false, {}, {}},
        {"not a number in space", Vec3(0, 0, 1), Vec3(NaN, 0, 1), false, {}, {}},
        {"not a number in the plane", Vec2(NaN, 0.5), Vec2(0.5, 0.5), false, {}, {}},
        {"infinite in the plane", Vec2(0.5, 0.5), Vec2(-Inf, 0.5), false, {}, {}},
    };
    for (const auto& Case : Cases)
        ExpectClip(Plot, Case);
}

TEST_F(Clipping, EndsOfDifferentKindsAreNotVisible) {
    const TVector Bad{1, {0.5, 0.5, 0.5, 1}};
    const ClipCase Cases[] = {
        {"plane to space", Vec2(0.5, 0.5), Vec3(0, 0, 1), false, {}, {}},
        {"space to plane", Vec3(0, 0, 1), Vec2(0.5, 0.5), false, {}, {}},
        {"invalid to plane", Bad, Vec2(0.5, 0.5), false, {}, {}},
        {"invalid to outside", Bad, Vec2(5, 5), false, {}, {}},
        {"space to invalid", Vec3(0, 0, 1), Bad, false, {}, {}},
    };
    for (const auto& Case : Cases)
        ExpectClip(Plot, Case);

    // Two invalid ends have no region to leave: visible and untouched.
    TVector A = Bad, B = Bad;
    bool Visible = false;
    Plot.ClipLine(A, B, Visible);
    EXPECT_TRUE(Visible);
    EXPECT_EQ(A.V, Bad.V);
    EXPECT_EQ(B.V, Bad.V);
}

TEST_F(Clipping, WindowClipMatchesAnIntervalClip) {
    Plot.SetWindow(-1, 2, 0.5, 1.5);
    const auto Inside = [](int i, const TVector& P) {
        switch (i) {
        case 0:
            return P.V[0] + 1;
        case 1:
            return 2 - P.V[0];
        case 2:
            return P.V[1] - 0.5;
        default:
            return 1.5 - P.V[1];
        }
    };
    ExpectMatchesIntervalClip(Plot, 3, Inside, 4.0);
}

TEST_F(Clipping, PyramidClipMatchesAnIntervalClip) {
    const auto Inside = [](int i, const TVector& P) {
        switch (i) {
        case 0:
            return P.V[2] + P.V[0];
        case 1:
            return P.V[2] - P.V[0];
        case 2:
            return P.V[2] + P.V[1];
        default:
            return P.V[2] - P.V[1];
        }
    };
    ExpectMatchesIntervalClip(Plot, 4, Inside, 3.0);
}
