/*
 * Checks the plotter that maps world coordinates to canvas pixels: setting up viewport and window,
 * rounding to device positions, projecting space points, and writing lines through to a canvas
 * that records its calls. Viewport and window together give the scale, so many tests set one, then
 * the other, and read back the derived centre, half sizes, scale, current point and pen. Rejected
 * set-ups must write a report and leave the state as it was, which is checked by comparing a text
 * snapshot taken before and after. The report stream is shared by the whole program, so a test
 * that redirects it has to put it back.
 */
#include "wireplot/kernel/pantograph.h"

#include "tests/kernel/kernel_test_util.h"
#include "tests/support/comma_locale.h"
#include "tests/support/cout_capture.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace wireplot;

using namespace wireplot::kernel;
using kerneltest::IsVector;
using wireplot::testsupport::Line;
using wireplot::testsupport::Move;
using wireplot::testsupport::TCanvasCall;
using wireplot::testsupport::TCommaLocale;
using wireplot::testsupport::TCoutCapture;
using wireplot::testsupport::TRecordingCanvas;

namespace {

// Compares false with everything, itself included, which is what makes it a hard case for range
// checks.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Everything a failed set-up must leave alone, as text so a difference shows where it is.
std::string State(const TPantoGraph& P) {
    std::ostringstream Out;
    // Seventeen significant digits tell two different doubles apart, so a change in the last bit
    // of a scale or centre still shows up in the text.
    Out.precision(17);
    Out << "pen " << P.PenX() << "," << P.PenY() << " centre " << P.CentreX() << "," << P.CentreY()
        << " half " << P.HalfWidth() << "," << P.HalfHeight() << " view " << P.ViewXMin() << ".."
        << P.ViewXMax() << "," << P.ViewYMin() << ".." << P.ViewYMax() << " win " << P.WinXMin()
        << ".." << P.WinXMax() << "," << P.WinYMin() << ".." << P.WinYMax() << " scale "
        << P.ScaleX() << "," << P.ScaleY() << " current " << kerneltest::Show(P.CurrentPoint());
    return Out.str();
}

// The report's value field: two decimals, at least seven characters wide.
std::string Field(double V) {
    std::ostringstream Out;
    // The width is a minimum: 1 becomes "   1.00", while -12345.678 becomes "-12345.68", nine
    // characters with nothing cut off.
    Out << std::fixed << std::setprecision(2) << std::setw(7) << V;
    return Out.str();
}

// The canvas is declared before the plotter because the plotter is built on it and refers to it.
// On 360 pixels the last one is 359, so half the canvas is 179.5, a tie that many expected values
// below depend on.
class Plotter : public testing::Test {
protected:
    TRecordingCanvas Canvas{360, 360};
    TPantoGraph Plot{Canvas};
};

} // namespace

TEST_F(Plotter, CreateCoversTheWholeCanvasWithTheUnitWindow) {
    EXPECT_EQ(Plot.MaxX(), 359);
    EXPECT_EQ(Plot.MaxY(), 359);
    EXPECT_EQ(Plot.ViewXMin(), 0);
    EXPECT_EQ(Plot.ViewXMax(), 359);
    EXPECT_EQ(Plot.ViewYMin(), 0);
    EXPECT_EQ(Plot.ViewYMax(), 359);
    // Pixels per world unit: 359 pixels across a window one unit wide.
    EXPECT_EQ(Plot.ScaleX(), 359.0);
    EXPECT_EQ(Plot.ScaleY(), 359.0);
    EXPECT_EQ(Plot.WinXMin(), 0.0);
    EXPECT_EQ(Plot.WinXMax(), 1.0);
    EXPECT_EQ(Plot.WinYMin(), 0.0);
    EXPECT_EQ(Plot.WinYMax(), 1.0);
    EXPECT_EQ(Plot.CentreX(), 0.5);
    EXPECT_EQ(Plot.CentreY(), 0.5);
    EXPECT_EQ(Plot.HalfWidth(), 0.5);
    EXPECT_EQ(Plot.HalfHeight(), 0.5);
    // The current point starts as a plane point (order 3) on the window's lower left corner,
    // whereas the relative origin starts as a space point (order 4).
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 3, {0, 0, 1}));
    EXPECT_TRUE(IsVector(Plot.RelOrigin(), 4, {0, 0, 0, 1}));
    EXPECT_EQ(Plot.PenX(), 0);
    EXPECT_EQ(Plot.PenY(), 0);
    EXPECT_EQ(Plot.Projection(), kPerspective);
    EXPECT_EQ(Plot.Clipping(), kClippingOn);
    EXPECT_EQ(Plot.CoordMode(), kAbsolute);
    EXPECT_EQ(Plot.CoordSystem(), kCartesian);
    // Order 1 marks a transformation as not in force; a plane one has order 3 and a space one
    // order 4.
    EXPECT_EQ(Plot.Transform2D().Dim, 1);
    EXPECT_EQ(Plot.Transform3D().Dim, 1);
    // Comparing addresses shows that the plotter works on the caller's canvas and not on a copy.
    EXPECT_EQ(&Plot.PlotCanvas(), &Canvas);
    EXPECT_TRUE(Canvas.Calls.empty());
}

// Unequal sides would expose an exchange of width and height, which the square canvas of the
// fixture cannot show.
TEST(PlotterCreate, TakesTheLastPixelFromTheClipRectangle) {
    TRecordingCanvas Wide(640, 200);
    const TPantoGraph Plot(Wide);
    EXPECT_EQ(Plot.MaxX(), 639);
    EXPECT_EQ(Plot.MaxY(), 199);
    EXPECT_EQ(Plot.ViewXMax(), 639);
    EXPECT_EQ(Plot.ViewYMax(), 199);
    EXPECT_EQ(Plot.ScaleX(), 639.0);
    EXPECT_EQ(Plot.ScaleY(), 199.0);
}

TEST(SetView, RoundsFractionsOfTheLastPixelHalfToEven) {
    const struct {
        int Width;
        double Fraction;
        int Pixel;
    } Cases[] = {
        {360, 0.33, 118}, // 118.47
        {360, 0.67, 241}, // 240.53
        {360, 0.5, 180},  // 179.5: the tie goes to the even neighbour, up
        {6, 0.5, 2},      // 2.5: the tie goes to the even neighbour, down
        {4, 0.5, 2},      // 1.5
        {6, 0.3, 2},      // 1.5 after the product rounds to 1.5
        {360, 0.0, 0},    {360, 1.0, 359},
    };
    for (const auto& Case : Cases) {
        TRecordingCanvas Canvas(Case.Width, Case.Width);
        TPantoGraph Plot(Canvas);
        // A lower bound of 1 would equal the upper bound and be refused, so the fraction 1 is
        // tried only as an upper bound. In the same way 0 is tried only as a lower bound.
        if (Case.Fraction < 1) {
            Plot.SetView(Case.Fraction, 1.0, Case.Fraction, 1.0);
            EXPECT_EQ(Plot.ViewXMin(), Case.Pixel) << Case.Width << " x " << Case.Fraction;
            EXPECT_EQ(Plot.ViewYMin(), Case.Pixel) << Case.Width << " x " << Case.Fraction;
        }
        if (Case.Fraction > 0) {
            Plot.SetView(0.0, Case.Fraction, 0.0, Case.Fraction);
            EXPECT_EQ(Plot.ViewXMax(), Case.Pixel) << Case.Width << " x " << Case.Fraction;
            EXPECT_EQ(Plot.ViewYMax(), Case.Pixel) << Case.Width << " x " << Case.Fraction;
        }
    }
}

TEST_F(Plotter, SetViewRescalesAndResetsThePoint) {
    Plot.SetWindow(-2, 2, 0, 10);
    Plot.SetView(0.0, 0.33, 0.5, 1.0);
    EXPECT_EQ(Plot.ViewXMin(), 0);
    EXPECT_EQ(Plot.ViewXMax(), 118);
    EXPECT_EQ(Plot.ViewYMin(), 180);
    EXPECT_EQ(Plot.ViewYMax(), 359);
    // The scale is taken from the new viewport and the window set earlier: 118 pixels over 4 units
    // is 29.5, and 359 - 180 = 179 pixels over 10 units is 17.9.
    EXPECT_EQ(Plot.ScaleX(), 118 / 4.0);
    EXPECT_EQ(Plot.ScaleY(), 179 / 10.0);
    // The window, and with it the projection's centre, stays.
    EXPECT_EQ(Plot.CentreX(), 0.0);
    EXPECT_EQ(Plot.HalfHeight(), 5.0);
    // The current point goes back to the window's lower left corner and the pen to the viewport's,
    // so the two agree again. This is bookkeeping only and sends nothing to the canvas.
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 3, {-2, 0, 1}));
    EXPECT_EQ(Plot.PenX(), 0);
    EXPECT_EQ(Plot.PenY(), 180);
    EXPECT_TRUE(Canvas.Calls.empty());
}

TEST_F(Plotter, SetWindowRecentresAndRescalesWithTheViewport) {
    Plot.SetView(0.5, 1.0, 0.0, 0.5);
    TCoutCapture Out;
    Plot.SetWindow(-1.25, 1.25, -1.25, 1.25);
    EXPECT_EQ(Out.Text(), "");
    EXPECT_EQ(Plot.WinXMin(), -1.25);
    EXPECT_EQ(Plot.WinXMax(), 1.25);
    EXPECT_EQ(Plot.CentreX(), 0.0);
    EXPECT_EQ(Plot.CentreY(), 0.0);
    EXPECT_EQ(Plot.HalfWidth(), 1.25);
    EXPECT_EQ(Plot.HalfHeight(), 1.25);
    // Both halves of the canvas meet at pixel 180, so the right half spans 179 pixels and the
    // lower half 180. The scales therefore differ, 71.6 against 72, although the window is square.
    EXPECT_EQ(Plot.ScaleX(), (359 - 180) / 2.5);
    EXPECT_EQ(Plot.ScaleY(), 180 / 2.5);
    EXPECT_TRUE(IsVector(Plot.CurrentPoint(), 3, {-1.25, -1.25, 1}));
    EXPECT_EQ(Plot.PenX(), 180);
    EXPECT_EQ(Plot.PenY(), 0);
}

// A view is accepted when 0 <= min < max <= 1 on both axes. The test uses the values themselves,
// not their printed form: an upper bound of 1.005 is refused although the report shows it as 1.00.
TEST_F(Plotter, RejectedViewWritesTheReportAndChangesNothing) {
    const struct {
        double XMin, XMax, YMin, YMax;
        const char* Values;
    } Cases[] = {
        {-0.1, 1.0, 0.0, 1.0, "    xMin =  -0.10, xMax =   1.00, yMin =   0.00, yMax =   1.00\n"},
        {0.0, 1.2, 0.0, 1.0, "    xMin =   0.00, xMax =   1.20, yMin =   0.00, yMax =   1.00\n"},
        {0.5, 0.5, 0.0, 1.0, "    xMin =   0.50, xMax =   0.50, yMin =   0.00, yMax =   1.00\n"},
        {0.7, 0.2, 0.0, 1.0, "    xMin =   0.70, xMax =   0.20, yMin =   0.00, yMax =   1.00\n"},
        {0.0, 1.0, -1.25, 1.0, "    xMin =   0.00, xMax =   1.00, yMin =  -1.25, yMax =   1.00\n"},
        {0.0, 1.0, 0.0, 1.005, "    xMin =   0.00, xMax =   1.00, yMin =   0.00, yMax =   1.00\n"},
        {0.0, 1.0, 0.25, 0.25, "    xMin =   0.00, xMax =   1.00, yMin =   0.25, yMax =   0.25\n"},
        {0.0, 1.0, 0.0, -12345.678,
         "    xMin =   0.00, xMax =   1.00, yMin =   0.00, yMax =-12345.68\n"},
    };
    Plot.SetWindow(-3, 5, 1, 2);
    Plot.SetView(0.1, 0.9, 0.2, 0.8);
    // Has to come last, since setting the view moves the pen to the viewport's corner. With the
    // pen at (7, 9), a refused call that still reset it would show in the snapshot.
    Plot.DevMoveTo(7, 9);
    const std::string Before = State(Plot);
    for (const auto& Case : Cases) {
        // A fresh capture for each case keeps the reports apart, so the comparison also proves
        // that one refused call writes exactly one report.
        TCoutCapture Out;
        Plot.SetView(Case.XMin, Case.XMax, Case.YMin, Case.YMax);
        EXPECT_EQ(Out.Text(), std::string("View parameter error(s):\n") + Case.Values);
        EXPECT_EQ(State(Plot), Before);
    }
    EXPECT_TRUE(Canvas.Calls.empty());
}

// A desktop program runs in its user's locale: the report still writes a decimal point.
TEST_F(Plotter, TheReportWritesADecimalPointInAnyLocale) {
    const TCommaLocale Comma;
    // Without a locale that uses a decimal comma the test could show nothing, so it is skipped
    // instead of passing or failing.
    if (!Comma.Valid()) GTEST_SKIP() << "no locale " << testsupport::CommaLocaleName;
    TCoutCapture Out;
    Plot.SetView(0.0, 1.0, -1.25, -12345.678);
    EXPECT_EQ(Out.Text(), "View parameter error(s):\n"
                          "    xMin =   0.00, xMax =   1.00, yMin =  -1.25, yMax =-12345.68\n");
}

// A program whose standard output is its user's sends the reports elsewhere, or nowhere;
// the plotter still refuses the values.
TEST_F(Plotter, ReportsGoWhereTheProgramSendsThemOrNowhere) {
    // Standard output is the default target, and the restore further down relies on that.
    ASSERT_EQ(Reports(), &std::cout);
    const std::string Before = State(Plot);
    std::ostringstream Own;
    TCoutCapture Out;
    SetReports(&Own);
    Plot.SetView(0.5, 0.5, 0.0, 1.0);
    // A null target silences the reports; the refused window that follows must leave no text
    // anywhere.
    SetReports(nullptr);
    Plot.SetWindow(1, 1, 0, 1);
    // A plane point has order 3 and cannot be multiplied by a matrix of order 4. The result has
    // order 1, the mark of an invalid value, and with a null target the refusal is silent.
    EXPECT_EQ(VecMatMul(Vec2(1, 2), Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)).Dim, 1);
    EXPECT_EQ(MatMul(Mat3(1, 0, 0, 0, 1, 0, 0, 0, 1),
                     Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1))
                  .Dim,
              1);
    EXPECT_EQ(RotationMatrix(0, axisX, 1.0, 1).Dim, 1);
    // The target belongs to the program, not to this plotter, so it must be put back before later
    // tests expect their reports on standard output.
    SetReports(&std::cout);
    EXPECT_EQ(Own.str(), "View parameter error(s):\n"
                         "    xMin =   0.50, xMax =   0.50, yMin =   0.00, yMax =   1.00\n");
    EXPECT_EQ(Out.Text(), "");
    EXPECT_EQ(State(Plot), Before);
}

// Unlike a view, a window has no outer limits; it only needs min < max on each axis. When both
// axes are wrong, as in the third case, there is still a single report.
TEST_F(Plotter, RejectedWindowWritesTheReportAndChangesNothing) {
    const struct {
        double XMin, XMax, YMin, YMax;
        const char* Values;
    } Cases[] = {
        {1, 1, 0, 1, "    xMin =   1.00, xMax =   1.00, yMin =   0.00, yMax =   1.00\n"},
        {0, 1, 2, 1, "    xMin =   0.00, xMax =   1.00, yMin =   2.00, yMax =   1.00\n"},
        {2, -1.25, 3, 3, "    xMin =   2.00, xMax =  -1.25, yMin =   3.00, yMax =   3.00\n"},
        {12345.678, 0, 0, 1, "    xMin =12345.68, xMax =   0.00, yMin =   0.00, yMax =   1.00\n"},
        {0, -1234567.891, 0, 1,
         "    xMin =   0.00, xMax =-1234567.89, yMin =   0.00, yMax =   1.00\n"},
        {0.004, 0.004, -0.004, 1,
         "    xMin =   0.00, xMax =   0.00, yMin =  -0.00, yMax =   1.00\n"},
    };
    Plot.SetView(0.1, 0.9, 0.2, 0.8);
    Plot.SetWindow(-3, 5, 1, 2);
    const std::string Before = State(Plot);
    for (const auto& Case : Cases) {
        TCoutCapture Out;
        Plot.SetWindow(Case.XMin, Case.XMax, Case.YMin, Case.YMax);
        EXPECT_EQ(Out.Text(), std::string("Window parameter error(s):\n") + Case.Values);
        EXPECT_EQ(State(Plot), Before);
    }
}

// In fixed notation 1e300 has 301 digits before the point, 304 characters with the decimals, so
// the report cannot be built in a small buffer of fixed size.
TEST_F(Plotter, ReportOfHugeValuesIsWrittenWhole) {
    TCoutCapture Out;
    Plot.SetWindow(1e300, -1e300, 0, 1);
    EXPECT_EQ(Out.Text(), "Window parameter error(s):\n    xMin =" + Field(1e300) +
                              ", xMax =" + Field(-1e300) + ", yMin =   0.00, yMax =   1.00\n");
}

// Comparisons with a not-a-number are false, so a check that looks for min >= max would let it
// through. The set-up must instead demand that min < max holds.
TEST_F(Plotter, NotANumberIsNeverAValidWindowOrView) {
    const std::string Before = State(Plot);
    for (int i = 0; i < 4; ++i) {
        double A[4] = {0, 1, 0, 1};
        // The array is refilled on each pass, so exactly one bound is bad at a time and each of
        // the four positions is tried alone.
        A[i] = NaN;
        TCoutCapture Out;
        Plot.SetWindow(A[0], A[1], A[2], A[3]);
        Plot.SetView(A[0], A[1], A[2], A[3]);
        // Only the headings are compared, because the text printed for a not-a-number differs
        // between libraries. A find at position 0 means the output starts with the window report;
        // the view report must then begin a line of its own.
        EXPECT_EQ(Out.Text().rfind("Window parameter error(s):\n", 0), 0u) << Out.Text();
        EXPECT_NE(Out.Text().find("\nView parameter error(s):\n"), std::string::npos);
        EXPECT_EQ(State(Plot), Before);
    }
}

TEST_F(Plotter, BoundsOfTheViewAreInclusive) {
    TCoutCapture Out;
    // Shrinking the view first gives the second call something to undo: had the full view been
    // refused, the left edge would still be 180 and not 0.
    Plot.SetView(0.5, 1.0, 0.0, 0.5);
    Plot.SetView(0.0, 1.0, 0.0, 1.0);
    EXPECT_EQ(Out.Text(), "");
    EXPECT_EQ(Plot.ViewXMin(), 0);
    EXPECT_EQ(Plot.ViewYMax(), 359);
}

TEST_F(Plotter, WorldToDeviceRoundsHalfToEven) {
    Plot.SetWindow(0, 359, 0, 359);
    // With a scale of exactly 1 and both origins at 0, world coordinates reach the rounding
    // unchanged. The table means nothing otherwise, hence the assertion.
    ASSERT_EQ(Plot.ScaleX(), 1.0);
    const struct {
        double X, Y;
        int DevX, DevY;
    } Cases[] = {
        {178.5, 10, 178, 10},         {179.5, 10, 180, 10}, {0, 0, 0, 0},
        {359, 359, 359, 359},         {0.5, 1.5, 0, 2},     {-0.5, -1.5, 0, -2},
        {2.5000001, 2.4999999, 3, 2}, {-2.5, 3.5, -2, 4},
    };
    for (const auto& Case : Cases) {
        std::int16_t X, Y;
        // Points outside the window are mapped too, without clipping: -1.5 gives -2. Y still
        // counts upwards here; the flip to canvas rows happens when a line is drawn.
        Plot.WorldToDevice(Vec2(Case.X, Case.Y), X, Y);
        EXPECT_EQ(X, Case.DevX) << Case.X;
        EXPECT_EQ(Y, Case.DevY) << Case.Y;
    }
}

// The scale is a rounded quotient, so multiplying it back by the window's width may miss the
// viewport's width by a tiny error. Rounding to whole pixels must absorb that, or pictures would
// end one pixel short of the edge.
TEST(WorldToDevice, WindowCornersLandOnViewportCorners) {
    const struct {
        double XMin, XMax, YMin, YMax;
    } Views[] = {{0, 1, 0, 1}, {0.33, 0.67, 0.33, 0.67}, {0.5, 1, 0, 0.5}, {0.1, 0.2, 0.7, 0.9}};
    const struct {
        double XMin, XMax, YMin, YMax;
    } Windows[] = {{0, 1, 0, 1}, {-1.25, 1.25, -1.25, 1.25}, {-0.3, 0.7, 100, 1e4}};
    TRecordingCanvas Canvas(360, 240);
    TPantoGraph Plot(Canvas);
    for (const auto& V : Views)
        for (const auto& W : Windows) {
            Plot.SetView(V.XMin, V.XMax, V.YMin, V.YMax);
            Plot.SetWindow(W.XMin, W.XMax, W.YMin, W.YMax);
            std::int16_t X, Y;
            Plot.WorldToDevice(Vec2(W.XMin, W.YMin), X, Y);
            EXPECT_EQ(X, Plot.ViewXMin());
            EXPECT_EQ(Y, Plot.ViewYMin());
            Plot.WorldToDevice(Vec2(W.XMax, W.YMax), X, Y);
            EXPECT_EQ(X, Plot.ViewXMax()) << V.XMin << " " << W.XMin;
            EXPECT_EQ(Y, Plot.ViewYMax()) << V.YMin << " " << W.YMin;
        }
}

TEST_F(Plotter, WorldToDeviceProjectsSpacePointsAndTakesOthersAsTheyStand) {
    std::int16_t X, Y;
    Plot.WorldToDevice(Vec3(1, 0, 2), X, Y); // projects to (0.75, 0.5)
    EXPECT_EQ(X, 269);                       // 269.25
    EXPECT_EQ(Y, 180);                       // 179.5
    // A value of order 1 is neither projected nor refused here; its first two elements are used as
    // window coordinates, and 0.25 * 359 = 89.75.
    Plot.WorldToDevice(TVector{1, {0.25, 1, 0, 0}}, X, Y);
    EXPECT_EQ(X, 90); // 89.75
    EXPECT_EQ(Y, 359);
}

// Each parallel kind drops one coordinate and ignores the window. The unknown kinds 4 and 255
// behave like the XY projection, yet are read back as they were stored.
TEST_F(Plotter, ProjectionKinds) {
    const TVector P = Vec3(1, 2, 3);
    const struct {
        std::uint8_t Kind;
        double X, Y;
    } Cases[] = {
        {kParallelXY, 1, 2}, {kParallelXZ, 1, 3}, {kParallelYZ, 2, 3}, {4, 1, 2}, {255, 1, 2}};
    for (const auto& Case : Cases) {
        Plot.SetProjection(Case.Kind);
        EXPECT_EQ(Plot.Projection(), Case.Kind);
        // The kind is widened to int because a stream would print a one-byte integer as a
        // character.
        EXPECT_TRUE(IsVector(Plot.Project(P), 3, {Case.X, Case.Y, 1})) << int{Case.Kind};
    }
}

TEST_F(Plotter, PerspectiveFillsTheWindowFromMinusOneToOne) {
    // The formula is centre + half * x / z: 0.5 + 0.5 * 1 / 2 = 0.75, and y = 0 lands on the
    // centre.
    EXPECT_TRUE(IsVector(Plot.Project(Vec3(1, 0, 2)), 3, {0.75, 0.5, 1}));
    EXPECT_TRUE(IsVector(Plot.Project(Vec3(-3, 3, 3)), 3, {0, 1, 1}));
    // z within the tolerance of zero gives the centre instead of a division.
    EXPECT_TRUE(IsVector(Plot.Project(Vec3(0, 0, 0)), 3, {0.5, 0.5, 1}));
    EXPECT_TRUE(IsVector(Plot.Project(Vec3(5, 5, 9e-7)), 3, {0.5, 0.5, 1}));
    // The tolerance itself is already divided by: z = 1e-6 gives 0.5 + 0.5 * 1 = 1, while 9e-7
    // above gives the centre.
    EXPECT_TRUE(IsVector(Plot.Project(Vec3(1e-6, 0, 1e-6)), 3, {1, 0.5, 1}));
    // A negative z is projected as well, with the picture mirrored: 0.5 + 0.5 * 1 / -1 = 0.
    // Projecting does not reject points behind the eye.
    EXPECT_TRUE(IsVector(Plot.Project(Vec3(1, 1, -1)), 3, {0, 0, 1}));
    Plot.SetWindow(-2, 2, 10, 11);
    // The centre is now (0, 10.5) and the half sizes 2 and 0.5, so x = 0 + 2 * 1 / 2 = 1 and y =
    // 10.5 + 0.5 * 1 / 2 = 10.75.
    EXPECT_TRUE(IsVector(Plot.Project(Vec3(1, 1, 2)), 3, {1, 10.75, 1}));
}

TEST_F(Plotter, PerspectiveMultipliesBeforeDividing) {
    // 0.1 * 3 / 3 is 0.30000000000000004 / 3 = 0.10000000000000002; 0.1 * (3 / 3) would be 0.1.
    Plot.SetWindow(-0.1, 0.1, -0.1, 0.1);
    ASSERT_EQ(Plot.HalfWidth(), 0.1);
    EXPECT_EQ(Plot.Project(Vec3(3, 3, 3)).V[0], 0.1 * 3 / 3 + 0.0);
    // Confirms that these numbers really tell the two orders of evaluation apart; if they did not,
    // the check above would prove nothing.
    EXPECT_NE(Plot.Project(Vec3(3, 3, 3)).V[0], 0.1);
}

// Only points of order 4 can be projected. Other orders give a result of order 1, so a caller
// holding a plane point has to use it directly.
TEST_F(Plotter, ProjectRefusesPlanePoints) {
    EXPECT_EQ(Plot.Project(Vec2(0.3, 0.3)).Dim, 1);
    EXPECT_EQ(Plot.Project(TVector{1, {0, 0, 1, 1}}).Dim, 1);
}

// Every line is sent as a move to the plotter's own pen followed by the line, with canvas y = 359
// - y. That is why moving the pen to (10, 20) appears only later, as a move to (10, 339) ahead of
// the next line.
TEST_F(Plotter, DevLineToFlipsYAndStartsFromThePlottersPen) {
    Canvas.Pen.Color = clRed;
    Plot.DevLineTo(359, 359);
    Plot.DevMoveTo(10, 20); // touches no canvas
    Plot.DevLineTo(30, 0);
    Canvas.Pen.Color = clBlue;
    // Device coordinates are not clipped: y = 400 becomes 359 - 400 = -41, and the pen keeps the
    // unflipped (-5, 400).
    Plot.DevLineTo(-5, 400);
    const std::vector<TCanvasCall> Expected = {
        Move(0, 359),         Line(359, 0, clRed), Move(10, 339),
        Line(30, 359, clRed), Move(30, 359),       Line(-5, -41, clBlue),
    };
    EXPECT_EQ(Canvas.Calls, Expected);
    EXPECT_EQ(Plot.PenX(), -5);
    EXPECT_EQ(Plot.PenY(), 400);
}

TEST_F(Plotter, TransformsAreSwitchedByTheirOrder) {
    const TMatrix Plane = TranslationMatrix(Vec2(1, 2));
    const TMatrix Space = TranslationMatrix(Vec3(1, 2, 3));
    Plot.SetTransform(Plane);
    EXPECT_EQ(Plot.Transform2D().Dim, 3);
    EXPECT_EQ(Plot.Transform3D().Dim, 1);
    Plot.SetTransform(Space);
    EXPECT_EQ(Plot.Transform3D().Dim, 4);
    EXPECT_TRUE(kerneltest::SameMatrix(Plot.Transform2D(), Plane));

    // A matrix of order 1 fits neither slot, so setting it is ignored and does not clear what is
    // in force. Clearing with a selector that names neither slot has no effect either.
    TMatrix Nothing = Space;
    Nothing.Dim = 1;
    Plot.SetTransform(Nothing);
    Plot.ClearTransform(2);
    Plot.ClearTransform(255);
    EXPECT_EQ(Plot.Transform2D().Dim, 3);
    EXPECT_EQ(Plot.Transform3D().Dim, 4);

    // Clearing drops only the order; the elements stay for the next SetTransform.
    Plot.ClearTransform(kTransform3D);
    EXPECT_EQ(Plot.Transform3D().Dim, 1);
    // The shift along z stands in the last row, because points are row vectors multiplied from the
    // left.
    EXPECT_EQ(Plot.Transform3D().M[3][2], 3.0);
    EXPECT_EQ(Plot.Transform2D().Dim, 3);
    Plot.ClearTransform(kTransform2D);
    EXPECT_EQ(Plot.Transform2D().Dim, 1);
}

// The setters do no range check, so code that reads these bytes has to give every value a meaning;
// a coordinate mode of 2, for instance, acts as absolute.
TEST_F(Plotter, SettersStoreAnyByte) {
    Plot.SetClipping(7);
    Plot.SetCoordMode(200);
    Plot.SetCoordSystem(9);
    EXPECT_EQ(Plot.Clipping(), 7);
    EXPECT_EQ(Plot.CoordMode(), 200);
    EXPECT_EQ(Plot.CoordSystem(), 9);
}
