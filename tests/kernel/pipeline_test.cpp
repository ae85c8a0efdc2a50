#include "wireplot/kernel/pantograph.h"
#include "wireplot/kernel/viewing.h"

#include "tests/kernel/kernel_test_util.h"
#include "tests/support/cout_capture.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

using namespace wireplot;

using namespace wireplot::kernel;
using kerneltest::IsVector;
using wireplot::testsupport::Line;
using wireplot::testsupport::Move;
using wireplot::testsupport::TCanvasCall;
using wireplot::testsupport::TCanvasLine;
using wireplot::testsupport::TRecordingCanvas;

namespace {

constexpr double Pi = std::numbers::pi;
using Calls = std::vector<TCanvasCall>;

const TVector InvalidPoint{1, {0.5, 0.5, 1, 1}};

class Pipeline : public testing::Test {
protected:
    TRecordingCanvas Canvas{360, 360};
    TPantoGraph Plot{Canvas};
};

} // namespace

TEST_F(Pipeline, PerspectivePathIsClippedAtEveryCrossing) {
    Plot.MoveTo(Vec3(0, 0, 1));
    EXPECT_TRUE(Canvas.Calls.empty());
    EXPECT_EQ(Plot.PenX(), 180); // 179.5 to even
    EXPECT_EQ(Plot.PenY(), 180);

    Plot.DrawTo(Vec3(2, 0, 1)); // leaves through x = z at (1, 0, 1)
    EXPECT_EQ(Canvas.Calls, (Calls{Move(180, 179), Line(359, 179)}));
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 4, {2, 0, 1, 1})); // not the clipped end

    Plot.DrawTo(Vec3(3, 0, 1)); // wholly outside
    EXPECT_EQ(Canvas.Calls.size(), 2u);
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 4, {3, 0, 1, 1}));

    Plot.DrawTo(Vec3(0, 0, 1)); // comes back: the pen first jumps to the re-entry
    EXPECT_EQ(Canvas.Calls,
              (Calls{Move(180, 179), Line(359, 179), Move(359, 179), Line(180, 179)}));
    EXPECT_EQ(Plot.PenX(), 180);
    EXPECT_EQ(Plot.PenY(), 180);
}

TEST(PipelineWindow, PlanePathIsClippedAtEveryCrossing) {
    TRecordingCanvas Canvas(11, 11);
    TPantoGraph Plot(Canvas);
    Plot.SetWindow(0, 10, 0, 10);
    Plot.MoveTo(Vec2(5, 5));
    Plot.DrawTo(Vec2(15, 5));  // out through the right edge
    Plot.DrawTo(Vec2(15, 8));  // outside
    Plot.DrawTo(Vec2(5, 8));   // back in through the right edge
    Plot.DrawTo(Vec2(-5, -2)); // out through the left edge at (0, 3)
    Plot.DrawTo(Vec2(3, -2));  // below
    Plot.DrawTo(Vec2(3, 12));  // across the whole window
    EXPECT_EQ(Canvas.Calls, (Calls{Move(5, 5), Line(10, 5), Move(10, 2), Line(5, 2), Move(5, 2),
                                   Line(0, 7), Move(3, 10), Line(3, 0)}));
}

TEST_F(Pipeline, UnclippedStartDrawsFromWherePenIs) {
    Plot.MoveTo(Vec2(0.2, 0.2));
    EXPECT_EQ(Plot.PenX(), 72); // 71.8
    Plot.DevMoveTo(5, 5);
    Plot.DrawTo(Vec2(0.4, 0.4)); // 143.6
    EXPECT_EQ(Canvas.Calls, (Calls{Move(5, 354), Line(144, 215)}));
}

TEST_F(Pipeline, WithClippingOffEveryPointIsMappedAsItIs) {
    Plot.SetClipping(kClippingOff);
    Plot.MoveTo(Vec3(0, 0, 1));
    Plot.DrawTo(Vec3(2, 0, 1));  // 1.5 of the window: 538.5 to even
    Plot.MoveTo(Vec3(-2, 0, 1)); // outside the viewport, the pen goes there all the same
    EXPECT_EQ(Plot.PenX(), -180);
    Plot.DrawTo(Vec3(0, 0, 1));
    EXPECT_EQ(Canvas.Calls,
              (Calls{Move(180, 179), Line(538, 179), Move(-180, 179), Line(180, 179)}));
}

TEST_F(Pipeline, MoveToOutsideTheViewportLeavesThePenForTheClipToMove) {
    Plot.SetView(0.25, 0.75, 0.25, 0.75); // 90..269 (89.75, 269.25)
    Plot.MoveTo(Vec3(0, 0, 1));
    EXPECT_EQ(Plot.PenX(), 180);
    Plot.MoveTo(Vec3(2, 0, 1));
    EXPECT_EQ(Plot.PenX(), 180);
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 4, {2, 0, 1, 1}));
    Plot.DrawTo(Vec3(0, 0, 1));
    EXPECT_EQ(Canvas.Calls, (Calls{Move(269, 179), Line(180, 179)}));

    // The viewport's own edges count as inside.
    Plot.MoveTo(Vec3(1, -1, 1));
    EXPECT_EQ(Plot.PenX(), 269);
    EXPECT_EQ(Plot.PenY(), 90);
}

TEST_F(Pipeline, RelativeInputAddsUpInTheCallersTerms) {
    Plot.SetCoordMode(kRelative);
    Plot.MoveTo(Vec3(1, 0, 0));
    Plot.MoveTo(Vec3(1, 0, 0));
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 4, {2, 0, 0, 1}));
    EXPECT_TRUE(IsVector(Plot.RelOrigin(), 4, {2, 0, 0, 1}));

    // Absolute points leave the origin alone; switching back continues from it.
    for (std::uint8_t Absolute : {kAbsolute, std::uint8_t{2}}) {
        Plot.SetCoordMode(Absolute);
        Plot.MoveTo(Vec3(5, 5, 5));
        EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 4, {5, 5, 5, 1}));
        EXPECT_TRUE(IsVector(Plot.RelOrigin(), 4, {2, 0, 0, 1}));
    }
    Plot.SetCoordMode(kRelative);
    Plot.MoveTo(Vec3(1, 0, 0));
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 4, {3, 0, 0, 1}));
}

TEST_F(Pipeline, RelativeDrawingStepsFromPointToPoint) {
    Plot.SetCoordMode(kRelative);
    Plot.MoveTo(Vec3(0, 0, 1));
    Plot.DrawTo(Vec3(0.5, 0, 0)); // (0.5, 0, 1): 269.25
    Plot.DrawTo(Vec3(0.5, 0, 0)); // (1, 0, 1): the right edge
    EXPECT_EQ(Canvas.Calls,
              (Calls{Move(180, 179), Line(269, 179), Move(269, 179), Line(359, 179)}));
}

TEST_F(Pipeline, RelativePlanePointPoisonsTheOrigin) {
    Plot.MoveTo(Vec3(0, 0, 1));
    Plot.SetCoordMode(kRelative);
    Plot.DrawTo(Vec2(0.1, 0.1)); // plane point + space origin: no sum
    EXPECT_EQ(Plot.RelOrigin().Dim, 1);
    EXPECT_EQ(Plot.CurrentPoint().Dim, 1);
    Plot.MoveTo(Vec3(0, 0, 1));
    Plot.DrawTo(Vec3(0, 0, 1));
    EXPECT_EQ(Plot.RelOrigin().Dim, 1);
    EXPECT_TRUE(Canvas.Calls.empty());
    EXPECT_EQ(Plot.PenX(), 180);
    EXPECT_EQ(Plot.PenY(), 180);

    Plot.SetCoordMode(kAbsolute); // absolute input still works
    Plot.MoveTo(Vec3(1, 1, 1));
    EXPECT_EQ(Plot.PenX(), 359);
}

TEST_F(Pipeline, RelativeSphericalInputAddsRadiiAndAngles) {
    Plot.SetCoordMode(kRelative);
    Plot.SetCoordSystem(kSpherical);
    Plot.MoveTo(Vec3(1, 0, Pi / 2));
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 4, {1, 0, std::cos(Pi / 2), 1}));
    Plot.MoveTo(Vec3(1, Pi / 2, 0));
    EXPECT_TRUE(IsVector(Plot.RelOrigin(), 4, {2, Pi / 2, Pi / 2, 1}));
    const TVector P = Plot.CurrentPoint();
    EXPECT_EQ(P.V[1], 2.0);
    EXPECT_EQ(P.V[0], std::cos(Pi / 2) * 2); // not snapped: about 1.2e-16
    EXPECT_NE(P.V[0], 0.0);
    EXPECT_EQ(P.V[2], std::cos(Pi / 2) * 2);
}

TEST(ToCartesian, ReadsComponentsByCoordinateSystem) {
    const double Tiny = std::cos(Pi / 2); // about 6.1e-17, never snapped here
    const struct {
        const char* Name;
        std::uint8_t System;
        TVector P;
        TVector Expected;
    } Cases[] = {
        {"cartesian", 0, Vec3(1, 2, 3), Vec3(1, 2, 3)},
        {"cartesian plane", 0, Vec2(1, 2), Vec2(1, 2)},
        {"spherical on the equator", 1, Vec3(1, 0, Pi / 2), Vec3(1, 0, Tiny)},
        {"spherical up the z axis", 1, Vec3(2, 0.7, 0), Vec3(0, 0, 2)},
        {"spherical down the x axis", 1, Vec3(3, Pi, Pi / 2), Vec3(-3, std::sin(Pi) * 3, Tiny * 3)},
        {"polar", 1, Vec2(2, Pi / 2), Vec2(Tiny * 2, 2)},
        {"polar, any other system", 2, Vec3(2, Pi / 2, 5), Vec3(Tiny * 2, 2, 5)},
        {"polar, the last system", 255, Vec2(-1, 0), Vec2(-1, 0)},
    };
    for (const auto& Case : Cases) {
        const TVector R = ToCartesian(Case.System, Case.P);
        const auto& E = Case.Expected.V;
        if (Case.Expected.Dim == 4)
            EXPECT_TRUE(IsVector(R, 4, {E[0], E[1], E[2], 1})) << Case.Name;
        else
            EXPECT_TRUE(IsVector(R, 3, {E[0], E[1], 1})) << Case.Name;
    }
    EXPECT_NE(ToCartesian(kSpherical, Vec3(1, 0, Pi / 2)).V[2], 0.0);
}

TEST_F(Pipeline, SphericalPointsAreDrawnAsTheirCartesianImages) {
    Plot.SetCoordSystem(kSpherical);
    Plot.MoveTo(Vec3(1, 0, 0));      // straight ahead: (0, 0, 1)
    Plot.DrawTo(Vec3(2, 0, Pi / 6)); // (1, 0, 1.732): x/z = 0.577, 283.1
    Plot.DrawTo(Vec3(2, 0, Pi / 2)); // (2, 0, ~0): cut at x = z, the right edge
    EXPECT_EQ(Canvas.Calls,
              (Calls{Move(180, 179), Line(283, 179), Move(283, 179), Line(359, 179)}));
}

TEST_F(Pipeline, TransformationActsAfterConversionOnPointsOfItsOrder) {
    Plot.SetTransform(TranslationMatrix(Vec3(0, 0, 1)));
    Plot.MoveTo(Vec3(0, 0, 0));
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 4, {0, 0, 1, 1}));
    Plot.DrawTo(Vec3(0.5, 0, 0));
    EXPECT_EQ(Canvas.Calls, (Calls{Move(180, 179), Line(269, 179)}));
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 4, {0.5, 0, 1, 1}));

    // A space transformation leaves plane points alone, and clearing it stops it.
    Plot.MoveTo(Vec2(0.25, 0.25));
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 3, {0.25, 0.25, 1}));
    Plot.ClearTransform(kTransform3D);
    Plot.MoveTo(Vec3(0, 0, 0));
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 4, {0, 0, 0, 1}));

    // Polar (1, pi) is (-1, 1.2e-16); moved by (1, 0) and snapped it is exactly the origin.
    Plot.SetCoordSystem(kPolar);
    Plot.SetTransform(TranslationMatrix(Vec2(1, 0)));
    Plot.MoveTo(Vec2(1, Pi));
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 3, {0, 0, 1}));
    Plot.ClearTransform(kTransform2D);
    Plot.MoveTo(Vec2(1, Pi));
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 3, {-1, std::sin(Pi), 1}));
}

TEST_F(Pipeline, InvalidPointDrawsNothingAndLeavesThePen) {
    Plot.MoveTo(Vec3(0, 0, 1));
    Plot.DrawTo(InvalidPoint);
    EXPECT_EQ(Plot.CurrentPoint().Dim, 1);
    Plot.MoveTo(InvalidPoint);
    EXPECT_EQ(Plot.CurrentPoint().Dim, 1);
    EXPECT_EQ(Plot.PenX(), 180);
    EXPECT_EQ(Plot.PenY(), 180);
    // Nothing to draw from an invalid point: the path starts afresh at the next one.
    Plot.DrawTo(Vec3(0.5, 0, 1));
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 4, {0.5, 0, 1, 1}));
    EXPECT_TRUE(Canvas.Calls.empty());
    EXPECT_EQ(Plot.PenX(), 269); // 0.75 * 359 = 269.25
    EXPECT_EQ(Plot.PenY(), 180);
    // Regression: the segment after that used to start from the pen's stale position.
    Plot.DrawTo(Vec3(0.5, 0.5, 1));
    EXPECT_EQ(Canvas.Calls, (Calls{Move(269, 179), Line(269, 90)}));
    Canvas.Calls.clear();

    Plot.SetClipping(kClippingOff);
    Plot.DrawTo(InvalidPoint);
    Plot.MoveTo(InvalidPoint);
    EXPECT_TRUE(Canvas.Calls.empty());
    EXPECT_EQ(Plot.PenX(), 269);
}

TEST_F(Pipeline, SpacePointStraightAfterTheViewSetUpIsNotJoinedToTheCorner) {
    Plot.SetView(0.5, 1, 0.5, 1);
    Plot.DrawTo(Vec3(0, 0, 1)); // the current point is still the window's plane corner
    EXPECT_TRUE(Canvas.Calls.empty());
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 4, {0, 0, 1, 1}));
}

// Regression: this segment lies wholly beyond x = z and ends behind the eye; it used to leave
// a stray point on the right edge of the picture.
TEST_F(Pipeline, SegmentIntoTheBackOfTheEyeDrawsNothingThatIsNotOnIt) {
    Plot.MoveTo(Vec3(2, 0, 1));
    Plot.DrawTo(Vec3(1, 0, -2));
    EXPECT_TRUE(Canvas.Calls.empty());
    Plot.DrawTo(Vec3(-2, 0, 1)); // from behind the eye to beyond the left face
    EXPECT_TRUE(Canvas.Calls.empty());
    Plot.DrawTo(Vec3(-1, 0, 3)); // in through the left face: x/z from -1 to -1/3
    EXPECT_EQ(Canvas.Calls, (Calls{Move(0, 179), Line(120, 179)}));
}

// Regressions: segments within rounding of a face, an edge or a corner of the clip region, and
// numbers too large for the window mapping's products.
TEST(PipelineClipRounding, DrawsWhatIsThereAndNothingElse) {
    const struct {
        const char* Name;
        double Window; // the window is -Window..Window; 0 keeps 0..1
        TVector From, To;
        Calls Expected;
    } Cases[] = {
        // The start lies one ulp beyond y = z; the cut's denominator rounds to 0.
        {"an end a rounding error beyond a face", 0, Vec3(0, 1.0000000000000002, 1),
         Vec3(0, 1e3, 1e3), Calls{Move(180, 0), Line(180, 0)}},
        // Along the pyramid's diagonal from one edge to the opposite one.
        {"from edge to edge through the middle", 0, Vec3(0.1, 0.1, 0.1), Vec3(-2, -2, 1.8),
         Calls{Move(359, 0), Line(0, 359)}},
        {"huge numbers on a face", 2, Vec3(0, 0, 1), Vec3(1e308, 0, 1e308),
         Calls{Move(180, 179), Line(359, 179)}},
        // Nearly along the top edge: visible from x = 1 to x = 0.70098 (device 251.65).
        {"nearly along an edge of the window", 0, Vec2(1.3003181912652413, 0.99999999999999989),
         Vec2(-0.49769698365453846, 1.0000000000000002), Calls{Move(359, 0), Line(252, 0)}},
    };
    for (const auto& Case : Cases) {
        TRecordingCanvas Canvas(360, 360);
        TPantoGraph Plot(Canvas);
        if (Case.Window > 0) Plot.SetWindow(-Case.Window, Case.Window, -Case.Window, Case.Window);
        Plot.MoveTo(Case.From);
        Plot.DrawTo(Case.To);
        EXPECT_EQ(Canvas.Calls, Case.Expected) << Case.Name;
    }
}

TEST_F(Pipeline, LinesTakeTheCanvasPenColourOfTheirMoment) {
    Plot.MoveTo(Vec3(0, 0, 1));
    Canvas.Pen.Color = clRed;
    Plot.DrawTo(Vec3(1, 0, 1));
    Canvas.Pen.Color = clFuchsia;
    Plot.DrawTo(Vec3(1, 1, 1));
    EXPECT_EQ(Canvas.Lines, (std::vector<TCanvasLine>{{180, 179, 359, 179, clRed},
                                                      {359, 179, 359, 0, clFuchsia}}));
}

// Whatever path is drawn with clipping on, nothing reaches the canvas outside the viewport,
// and a path that mostly stays inside is mostly drawn.
TEST_F(Pipeline, ClippedPathsStayInsideTheViewport) {
    Plot.SetView(0.33, 0.67, 0.25, 0.75);
    const int XMin = Plot.ViewXMin(), XMax = Plot.ViewXMax();
    const int YMin = Plot.MaxY() - Plot.ViewYMax(), YMax = Plot.MaxY() - Plot.ViewYMin();
    std::mt19937_64 Random(7);
    std::uniform_real_distribution<double> U(-3, 3);
    for (int Kind = 0; Kind < 2; ++Kind) {
        Canvas.Clear();
        if (Kind == 0) {
            Plot.SetTransform(
                ViewingMatrix(kEyeSpherical, DegToRad(30), DegToRad(45), 12, 10, 10, 30));
            Plot.MoveTo(Vec3(0, 0, 0));
        } else {
            Plot.SetWindow(-2, 2, -1, 1);
            Plot.MoveTo(Vec2(0, 0));
        }
        for (int n = 0; n < 5000; ++n) {
            const TVector P =
                Kind == 0 ? Vec3(U(Random), U(Random), U(Random)) : Vec2(U(Random), U(Random));
            if (n % 50 == 0)
                Plot.MoveTo(P);
            else
                Plot.DrawTo(P);
        }
        EXPECT_GT(Canvas.Lines.size(), 1000u) << "kind " << Kind;
        for (const TCanvasCall& Call : Canvas.Calls) {
            ASSERT_GE(Call.X, XMin) << Call;
            ASSERT_LE(Call.X, XMax) << Call;
            ASSERT_GE(Call.Y, YMin) << Call;
            ASSERT_LE(Call.Y, YMax) << Call;
        }
    }
}

// The pipeline multiplies with its own copy of VecMatMul's arithmetic; it must give the very
// same bits (a not-a-number may differ only in its sign).
TEST(ApplyTransform, IsVecMatMulWithTheTransformationInForce) {
    TRecordingCanvas Canvas;
    TPantoGraph Plot(Canvas);
    std::mt19937_64 Random(3);
    std::uniform_real_distribution<double> U(-3, 3);
    const double Odd[] = {0.0, -0.0, 4e-7, -1e300, 1e300, std::nan(""), HUGE_VAL, -HUGE_VAL};
    const auto Draw = [&] { return Random() % 8 == 0 ? Odd[Random() % 8] : U(Random); };
    const auto Same = [](double a, double b) {
        return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
    };
    for (int n = 0; n < 20000; ++n) {
        const TMatrix M4 = Mat4(Draw(), Draw(), Draw(), Draw(), Draw(), Draw(), Draw(), Draw(),
                                Draw(), Draw(), Draw(), Draw(), Draw(), Draw(), Draw(), Draw());
        const TMatrix M3 =
            Mat3(Draw(), Draw(), Draw(), Draw(), Draw(), Draw(), Draw(), Draw(), Draw());
        Plot.SetTransform(M4);
        Plot.SetTransform(M3);
        const TVector P4{4, {Draw(), Draw(), Draw(), n % 3 ? 1.0 : Draw()}};
        const TVector P3{3, {Draw(), Draw(), n % 3 ? 1.0 : Draw(), 0}};
        for (const auto& [P, M] : {std::pair{P4, M4}, std::pair{P3, M3}}) {
            TVector R;
            Plot.ApplyTransform(P, R);
            const TVector E = VecMatMul(P, M);
            ASSERT_EQ(R.Dim, E.Dim);
            for (int i = 0; i < E.Dim; ++i)
                ASSERT_TRUE(Same(R.V[i], E.V[i])) << kerneltest::Show(P) << " component " << i;
        }
    }
}

TEST(ApplyTransform, PassesPointsWithoutATransformationAndMarksInvalidOnes) {
    TRecordingCanvas Canvas;
    TPantoGraph Plot(Canvas);
    TVector R{};
    Plot.ApplyTransform(Vec3(1, 2, 3), R);
    EXPECT_TRUE(IsVector(R, 4, {1, 2, 3, 1}));
    Plot.ApplyTransform(Vec2(1, 2), R);
    EXPECT_TRUE(IsVector(R, 3, {1, 2, 1}));
    // Only the order of an invalid point is passed on; any other order leaves R alone.
    Plot.ApplyTransform(InvalidPoint, R);
    EXPECT_EQ(R.Dim, 1);
    EXPECT_EQ(R.V[0], 1.0);
    const TVector Before = Vec3(7, 8, 9);
    R = Before;
    Plot.ApplyTransform(TVector{5, {0, 0, 0, 0}}, R);
    EXPECT_TRUE(IsVector(R, 4, {7, 8, 9, 1}));
}
