// Hostile numbers through every entry point of the kernel. Under the sanitizer build any
// undefined behaviour aborts the test; the assertions check what must hold all the same.
#include "wireplot/kernel/pantograph.h"
#include "wireplot/kernel/viewing.h"

#include "tests/support/cout_capture.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace wireplot;

using namespace wireplot::kernel;
using wireplot::testsupport::Line;
using wireplot::testsupport::TCanvasCall;
using wireplot::testsupport::TCoutCapture;
using wireplot::testsupport::TRecordingCanvas;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double Max = std::numeric_limits<double>::max();
constexpr double Denormal = std::numeric_limits<double>::denorm_min();

// The values sit on either side of the limits the kernel can hit. 70000 exceeds 16 bits and 3e9
// exceeds 32. 1e154 squared is 1e308 and still finite, but adding two such squares overflows.
// 1e-300 squared underflows to zero, and 5e-7 lies below the 1e-6 that PipelineTakesAnyPoint sets
// as a tolerance.
const std::vector<double> Hostile = {NaN,    Inf,  -Inf, Max,   -Max,   1e300,  -1e300,  1e154,
                                     -1e154, 3e9,  -3e9, 70000, -70000, 1e-300, -1e-300, Denormal,
                                     0.0,    -0.0, 5e-7, 1,     -1,     0.5};

// A short list for the set-ups, whose combinations are tried four at a time.
const std::vector<double> Edges = {NaN, Inf, -Inf, Max, -Max, 1e-300, 0.0, 0.5, 1, 2};

// The tolerance is set through a free function and so outlives a test's plotters. TearDown also
// runs after a failed ASSERT has left the test body early, so later tests start from the default
// again.
class ToleranceRestored : public testing::Test {
protected:
    void TearDown() override { SetTolerance(DefaultTolerance); }
};

} // namespace

TEST(Robustness, AlgebraKeepsItsRecordsWellFormed) {
    // No expectation reads this capture; it is held for the whole loop only for its effect on
    // standard output.
    TCoutCapture Quiet;
    for (double v : Hostile) {
        const TMatrix M = Mat4(v, 1, v, 0, 0, v, 1, v, 1, 0, v, 0, v, v, v, v);
        // The last column of M is 0, v, 0, v, so plain multiplication would give a weight of v - v
        // * v, which is 0.25 for v = 0.5. The result must still carry exactly 1. NaN equals
        // nothing, so a weight that had turned into NaN would fail the comparison too.
        const TVector P = VecMatMul(Vec3(v, -v, v), M);
        EXPECT_EQ(P.Dim, 4);
        EXPECT_EQ(P.V[3], 1.0);
        const TVector Q = VecMatMul(Vec2(v, v), Mat3(v, v, v, v, v, v, v, v, v));
        EXPECT_EQ(Q.Dim, 3);
        EXPECT_EQ(Q.V[2], 1.0);
        // Adding component by component would make the weight 1 + 1 = 2; a sum of two points has
        // to keep weight 1.
        EXPECT_EQ(VecAdd(Vec3(v, v, v), Vec3(-v, v, 1)).V[3], 1.0);
        EXPECT_EQ(MatMul(M, M).Dim, 4);
        // The results are dropped, so these calls can fail only by aborting under the sanitizer.
        for (std::uint8_t Space : {0, 1})
            for (TAxis Axis : {axisX, axisY, axisZ})
                (void)RotationMatrix(Space, Axis, v, 1);
        EXPECT_EQ(RotationMatrix(1, axisZ, v, 0).Dim, 4);
        EXPECT_EQ(ScalingMatrix(Vec3(v, v, v)).M[3][3], 1.0);
        EXPECT_EQ(TranslationMatrix(Vec2(v, v)).M[2][2], 1.0);
        (void)DegToRad(v);
        // NaN needs its own branch because NaN == NaN is false. For other values the test accepts
        // either the value itself or zero, so it does not depend on the tolerance: 5e-7 may come
        // back unchanged or as 0.
        if (std::isnan(v))
            EXPECT_TRUE(std::isnan(SnapZero(v)));
        else
            EXPECT_TRUE(SnapZero(v) == v || SnapZero(v) == 0);
    }
}

TEST(Robustness, SetUpsTakeOnlySoundRectangles) {
    TRecordingCanvas Canvas(360, 240);
    TPantoGraph Plot(Canvas);
    // Ten edge values in four places make 10,000 set-ups on one plotter. Its state carries over
    // from one to the next, so a refused call must leave a usable rectangle behind.
    for (double a : Edges)
        for (double b : Edges)
            for (double c : Edges)
                for (double d : Edges) {
                    // A new capture for each combination, shared by both calls below; empty text
                    // is how the test recognises that a set-up was accepted.
                    TCoutCapture Out;
                    Plot.SetWindow(a, b, c, d);
                    const bool WindowTaken = Out.Text().empty();
                    // A comparison with NaN is false, so a NaN in any place must lead to refusal.
                    // Infinite bounds in the right order, such as -Inf to Inf, must be accepted.
                    ASSERT_EQ(WindowTaken, b > a && d > c);
                    if (WindowTaken) {
                        ASSERT_EQ(Plot.WinXMin(), a);
                        ASSERT_EQ(Plot.WinYMax(), d);
                    }
                    ASSERT_LT(Plot.WinXMin(), Plot.WinXMax());
                    ASSERT_LT(Plot.WinYMin(), Plot.WinYMax());
                    Plot.SetView(a, b, c, d);
                    // If SetWindow has already written its message, Out is not empty whatever
                    // SetView does, hence WindowTaken in the condition. It also supplies b > a and
                    // d > c. With 0.5, 2, 0, 1 the window is taken, but the view is refused
                    // because 2 is beyond 1.
                    ASSERT_EQ(Out.Text().empty(),
                              WindowTaken && a >= 0 && b <= 1 && c >= 0 && d <= 1);
                    ASSERT_GE(Plot.ViewXMin(), 0);
                    ASSERT_LE(Plot.ViewXMin(), Plot.ViewXMax()); // one pixel at least
                    ASSERT_LE(Plot.ViewXMax(), 359);
                    ASSERT_GE(Plot.ViewYMin(), 0);
                    ASSERT_LE(Plot.ViewYMin(), Plot.ViewYMax());
                    ASSERT_LE(Plot.ViewYMax(), 239);
                }
    EXPECT_TRUE(Canvas.Calls.empty());
}

TEST(Robustness, DeviceCoordinatesSaturateToSixteenBits) {
    TRecordingCanvas Canvas(360, 360);
    TPantoGraph Plot(Canvas);
    // 360 pixels for a window from 0 to 359 make one world unit one pixel, so the inputs below can
    // be read directly as device coordinates.
    Plot.SetWindow(0, 359, 0, 359);
    const struct {
        double X, Y;
        int DevX, DevY;
    } Cases[] = {
        {1e300, -1e300, 32767, -32768},     {Inf, -Inf, 32767, -32768},
        {70000, -70000, 32767, -32768},     {3e9, -3e9, 32767, -32768},
        {32767.4, -32768.4, 32767, -32768}, {32766.6, -32767.6, 32767, -32768},
        {32767.6, -32768.6, 32767, -32768}, {-1e300, 1e300, -32768, 32767},
    };
    // The fractional cases straddle the rounding limit: 32767.4 rounds to 32767 and fits, while
    // 32767.6 would round to 32768 and must be held at 32767. On the negative side -32768.6 would
    // round to -32769 and is held at -32768.
    for (const auto& Case : Cases) {
        std::int16_t X, Y;
        Plot.WorldToDevice(Vec2(Case.X, Case.Y), X, Y);
        EXPECT_EQ(X, Case.DevX) << Case.X;
        EXPECT_EQ(Y, Case.DevY) << Case.Y;
    }
    // Saturation comes after the viewport's offset, not before it.
    Plot.SetView(0.5, 1, 0.5, 1);
    std::int16_t X, Y;
    // The half-size viewport starts near pixel 180. Clamping first and adding that offset
    // afterwards would give about -32588 for x instead of -32768.
    Plot.WorldToDevice(Vec2(-1e6, 1e10), X, Y);
    EXPECT_EQ(X, -32768);
    EXPECT_EQ(Y, 32767);
    // Not a number has no position: it lands on the viewport's corner, not on a random pixel.
    Plot.WorldToDevice(Vec2(NaN, NaN), X, Y);
    EXPECT_EQ(X, Plot.ViewXMin());
    EXPECT_EQ(Y, Plot.ViewYMin());

    Plot.SetView(0, 1, 0, 1);
    // With clipping on, the huge ends would be cut to the viewport and the saturation on the way
    // to the canvas would not be exercised.
    Plot.SetClipping(kClippingOff);
    Plot.MoveTo(Vec2(0, 0));
    Plot.DrawTo(Vec2(1e300, -1e300));
    Plot.SetProjection(kPerspective);
    // 1e308 / 1e-5 is 1e313, beyond the largest double of about 1.8e308.
    Plot.DrawTo(Vec3(1e308, -1e308, 1e-5)); // the perspective overflows to infinity
    // Two lines make four canvas calls, with the line ends at indexes 1 and 3. The size is
    // asserted first because those indexes are read next.
    ASSERT_EQ(Canvas.Calls.size(), 4u);
    // Flipped, device y -32768 is canvas y 359 + 32768, which saturates too.
    EXPECT_EQ(Canvas.Calls[1], Line(32767, 32767));
    EXPECT_EQ(Canvas.Calls[3], Line(32767, 32767));
}

TEST(Robustness, ClipEndsKeepTheirKind) {
    TRecordingCanvas Canvas(360, 360);
    TPantoGraph Plot(Canvas);
    for (double a : Hostile)
        for (double b : Hostile) {
            const TVector Ends[][2] = {
                {Vec3(a, b, 1), Vec3(b, 1, a)},  {Vec3(0, a, b), Vec3(a, 0, -b)},
                {Vec3(a, a, a), Vec3(-b, b, b)}, {Vec3(1e-200, b, -1e-200), Vec3(a, 0, 1e200)},
                {Vec2(a, b), Vec2(b, 0.5)},      {Vec2(a, 0.5), Vec2(-a, b)},
            };
            for (const auto& End : Ends) {
                // ClipLine changes its arguments in place, so it gets copies and End keeps the
                // original dimensions for the comparison.
                TVector A = End[0], B = End[1];
                bool Visible;
                Plot.ClipLine(A, B, Visible);
                ASSERT_EQ(A.Dim, End[0].Dim);
                ASSERT_EQ(B.Dim, End[1].Dim);
                if (Visible) {
                    // The weight is the last component used: index 2 for a Vec2 and index 3 for a
                    // Vec3. It is checked only for visible lines, whose ends go on to be drawn.
                    ASSERT_EQ(A.V[A.Dim - 1], 1.0);
                    ASSERT_EQ(B.V[B.Dim - 1], 1.0);
                }
            }
        }
}

TEST(Robustness, ViewingMatrixBuildsAMatrixForAnyNumbers) {
    TCoutCapture Out;
    // A Dim of 1 marks a refused eye. The expected value repeats the squared distance from the
    // axis: with b = 0 and a = 1e-300 the square underflows to 0 and gives 1, while a = 5e-7
    // leaves 2.5e-13 and gives 4. A NaN sum does not equal 0, so a matrix is expected there as
    // well.
    for (double a : Hostile)
        for (double b : {0.0, 1.0, -1.0, NaN, Inf}) {
            // An eye given as a point on (or within 1e-154 of) the z axis is refused.
            EXPECT_EQ(ViewingMatrix(kEyeCartesian, a, b, a, b, a, b).Dim,
                      a * a + b * b == 0 ? 1 : 4);
            EXPECT_EQ(ViewingMatrix(kEyeSpherical, a, b, a, b, a, b).Dim, 4);
        }
    EXPECT_EQ(ViewingMatrix(kEyeCartesian, 0, 0, 5, 2, 2, 1).Dim, 1); // eye on the z axis
    EXPECT_EQ(ViewingMatrix(kEyeSpherical, 0, 0, 5, 0, 0, 1).Dim, 4); // no view window
    EXPECT_EQ(Out.Text(), "");
}

// Every input mode, coordinate system, projection, clip setting, transformation and
// tolerance, with points made of hostile numbers. With clipping on, nothing may reach the
// canvas outside the viewport, whatever the numbers and the projection.
TEST_F(ToleranceRestored, PipelineTakesAnyPoint) {
    // An ordinary view, a matrix of nothing but NaN, and one that overflows: with x = 0.5 the last
    // gives 0.5 * Max + Max, which is infinite.
    const TMatrix Transforms[] = {
        ViewingMatrix(kEyeSpherical, DegToRad(30), DegToRad(45), 12, 10, 10, 30),
        Mat4(NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN),
        Mat4(Max, 0, 0, 0, 0, Max, 0, 0, 0, 0, Max, 0, Max, -Max, Max, 1),
    };
    std::vector<TVector> Points;
    for (double a : Hostile)
        for (double b : {0.5, -2.0, 1e300, NaN, -Inf}) {
            Points.push_back(Vec3(a, b, 1));
            Points.push_back(Vec3(b, a, a));
            Points.push_back(Vec3(0.1, 0.1, a));
            Points.push_back(Vec2(a, b));
        }
    // Dim 1 is neither a 2D nor a 3D point; the pipeline has to get through such a record too.
    Points.push_back(TVector{1, {NaN, Inf, -Inf, 0}});

    int Lines = 0;
    for (double Tolerance : {1e-6, 0.0, NaN, Inf})
        for (std::uint8_t Mode : {kAbsolute, kRelative})
            for (std::uint8_t System : {kCartesian, kSpherical, kPolar})
                for (std::uint8_t Projection : {kParallelXY, kParallelYZ, kPerspective})
                    for (std::uint8_t Clipping : {kClippingOff, kClippingOn})
                        for (int t = -1; t < 3; ++t) {
                            // Set on each pass before the plotter is built, so no step runs with
                            // the tolerance of an earlier one.
                            SetTolerance(Tolerance);
                            TRecordingCanvas Canvas(360, 240);
                            TPantoGraph Plot(Canvas);
                            // The middle half leaves a margin on all four sides of the canvas,
                            // where a line that escaped clipping would show up.
                            Plot.SetView(0.25, 0.75, 0.25, 0.75);
                            Plot.SetCoordMode(Mode);
                            Plot.SetCoordSystem(System);
                            Plot.SetProjection(Projection);
                            Plot.SetClipping(Clipping);
                            // t = -1 leaves the plotter as constructed, with no transform set.
                            if (t >= 0) Plot.SetTransform(Transforms[t]);
                            for (std::size_t i = 0; i < Points.size(); ++i) {
                                // Points come in groups of four shapes. Since 7 and 4 share no
                                // factor, the moves fall on each shape in turn instead of on the
                                // same one.
                                if (i % 7 == 0)
                                    Plot.MoveTo(Points[i]);
                                else
                                    Plot.DrawTo(Points[i]);
                            }
                            Lines += static_cast<int>(Canvas.Lines.size());
                            // Unclipped runs may draw outside the viewport, so they count only
                            // towards the total and the sanitizer check.
                            if (Clipping == kClippingOff) continue;
                            for (const TCanvasCall& Call : Canvas.Calls) {
                                ASSERT_GE(Call.X, Plot.ViewXMin()) << Call;
                                ASSERT_LE(Call.X, Plot.ViewXMax()) << Call;
                                // Canvas y runs downwards, so the limits swap: with MaxY 239 and
                                // ViewYMax 179 the topmost row allowed is 239 - 179 = 60.
                                ASSERT_GE(Call.Y, Plot.MaxY() - Plot.ViewYMax()) << Call;
                                ASSERT_LE(Call.Y, Plot.MaxY() - Plot.ViewYMin()) << Call;
                            }
                        }
    // The viewport checks would pass on empty canvases; this makes sure that plenty was drawn.
    EXPECT_GT(Lines, 10000);
}
