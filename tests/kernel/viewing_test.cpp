/*
 * Checks the matrices that turn world points into eye coordinates, for an eye given as a point or
 * as two angles and a distance. Points are rows multiplied from the left, so the last row of a
 * matrix is the image of the world origin. Small vector helpers work out the eye and the camera's
 * axes on their own, which gives expected positions that do not come from the code under test.
 * Some tests compare elements, others send points through the matrix, and one follows a view
 * through the plotter to canvas lines. A result with Dim 1 stands for a refused eye.
 */
#include "wireplot/kernel/viewing.h"

#include "wireplot/kernel/pantograph.h"

#include "tests/kernel/kernel_test_util.h"
#include "tests/support/cout_capture.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace wireplot;

using namespace wireplot::kernel;
using kerneltest::IsMatrix;
using kerneltest::IsVector;
using kerneltest::SameMatrix;
using wireplot::testsupport::TCanvasLine;
using wireplot::testsupport::TCoutCapture;
using wireplot::testsupport::TRecordingCanvas;

namespace {

using Vec = std::array<double, 3>;

// Adds k times B, so a unit vector B and a length k give a step of that length along B.
Vec Add(Vec A, Vec B, double k = 1) {
    return {A[0] + k * B[0], A[1] + k * B[1], A[2] + k * B[2]};
}

// The order of the arguments sets the sign. For an eye on the minus y axis, Right (1, 0, 0) and
// Ahead (0, 1, 0) give (0, 0, 1), which is up; swapped, they would give down.
Vec Cross(Vec A, Vec B) {
    return {A[1] * B[2] - A[2] * B[1], A[2] * B[0] - A[0] * B[2], A[0] * B[1] - A[1] * B[0]};
}

// Where the eye sits for azimuth Theta and elevation Phi at distance Rho.
Vec EyeAt(double Theta, double Phi, double Rho) {
    // Zero azimuth lies on the minus y axis: angles 0 and 0 with distance 10 give (0, -10, 0). An
    // azimuth of 90 degrees turns the eye to plus x.
    return {Rho * std::cos(Phi) * std::sin(Theta), -Rho * std::cos(Phi) * std::cos(Theta),
            Rho * std::sin(Phi)};
}

TVector Image(Vec P, const TMatrix& M) {
    return VecMatMul(Vec3(P[0], P[1], P[2]), M);
}

} // namespace

TEST(ViewingMatrix, EyeOnTheMinusYAxisIsAPlainSwapOfYAndZ) {
    // The x and y columns are scaled by twice the screen distance over the window's size. Here
    // that is 2 * 1 / 2 = 1, so only the turn and the shift of 10 in depth remain.
    const TMatrix Spherical = ViewingMatrix(kEyeSpherical, 0, 0, 10, 2, 2, 1);
    EXPECT_TRUE(IsMatrix(Spherical, 4, {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 10, 1}}));
    EXPECT_TRUE(SameMatrix(ViewingMatrix(kEyeCartesian, 0, -10, 0, 2, 2, 1), Spherical));
    EXPECT_TRUE(IsVector(VecMatMul(Vec3(0, 0, 0), Spherical), 4, {0, 0, 10, 1}));
    EXPECT_TRUE(IsVector(VecMatMul(Vec3(0, -10, 0), Spherical), 4, {0, 0, 0, 1}));
    EXPECT_TRUE(IsVector(VecMatMul(Vec3(0, 0, 1), Spherical), 4, {0, 1, 10, 1}));
    EXPECT_TRUE(IsVector(VecMatMul(Vec3(1, 0, 0), Spherical), 4, {1, 0, 10, 1}));
}

TEST(ViewingMatrix, CartesianEyeTakesItsAnglesFromThePosition) {
    // The eye is 5 from the origin, so the sine of its azimuth is 3 / 5 and the cosine 4 / 5.
    // These are the 0.6 and 0.8 of the matrix, and 5 is the depth of the origin.
    EXPECT_TRUE(IsMatrix(ViewingMatrix(kEyeCartesian, 3, -4, 0, 2, 2, 1), 4,
                         {{0.8, 0, -0.6, 0}, {0.6, 0, 0.8, 0}, {0, 1, 0, 0}, {0, 0, 5, 1}}, 1e-15));
}

TEST(ViewingMatrix, ViewsOfTheTwoPrograms) {
    // The scale is 2 * 30 / 10 = 6, so 5.1962 is 6 * cos 30 degrees and 4.2426 is 6 * cos 45
    // degrees. The allowed error is half a unit of the fourth decimal given.
    EXPECT_TRUE(IsMatrix(ViewingMatrix(kEyeSpherical, DegToRad(30), DegToRad(45), 12, 10, 10, 30),
                         4,
                         {{5.1962, -2.1213, -0.3536, 0},
                          {3.0000, 3.6742, 0.6124, 0},
                          {0, 4.2426, -0.7071, 0},
                          {0, 0, 12, 1}},
                         5e-5));
    // Straight down: the residues of cos(90 degrees) are snapped, the zeros are exact.
    const TMatrix Top = ViewingMatrix(kEyeSpherical, DegToRad(45), DegToRad(90), 15, 4, 4, 10);
    EXPECT_TRUE(IsMatrix(
        Top, 4, {{3.5355, -3.5355, 0, 0}, {3.5355, 3.5355, 0, 0}, {0, 0, -1, 0}, {0, 0, 15, 1}},
        5e-5));
    // The 5e-5 allowed above would hide a residue such as 5 * cos 90 degrees, about 3e-16, so
    // these six elements are compared exactly.
    for (const auto& [i, j] : {std::pair{0, 2}, {1, 2}, {2, 0}, {2, 1}, {3, 0}, {3, 1}})
        EXPECT_EQ(Top.M[i][j], 0.0) << i << "," << j;
}

TEST(ViewingMatrix, DistanceMovesOnlyTheDepthOfTheOrigin) {
    const TMatrix Far = ViewingMatrix(kEyeSpherical, DegToRad(45), DegToRad(30), 15, 4, 4, 10);
    const TMatrix Near = ViewingMatrix(kEyeSpherical, DegToRad(45), DegToRad(30), 5, 4, 4, 10);
    // Exact equality is meant: the distance must not enter the first three rows at all, not even
    // as a rounding difference.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(Far.M[i][j], Near.M[i][j]) << i << "," << j;
    // Row 3 is wrapped as a vector to compare it alone; it holds the image of the world origin,
    // straight ahead at the eye's distance.
    EXPECT_TRUE(IsVector(TVector{4, Far.M[3]}, 4, {0, 0, 15, 1}, 1e-12));
    EXPECT_TRUE(IsVector(TVector{4, Near.M[3]}, 4, {0, 0, 5, 1}, 1e-12));
}

TEST(ViewingMatrix, BothEyeModesAgreeOffThePoles) {
    // The azimuths cover several quadrants, and 270 degrees must give the same matrix as the -90
    // that a position might yield. The elevation stops at 89 because at 90 a position no longer
    // determines an azimuth.
    for (double Theta : {0.0, 30.0, 135.0, -100.0, 270.0})
        for (double Phi : {-60.0, 0.0, 45.0, 89.0})
            for (double Rho : {3.0, 12.0}) {
                const double t = DegToRad(Theta), p = DegToRad(Phi);
                const Vec Eye = EyeAt(t, p, Rho);
                EXPECT_TRUE(
                    SameMatrix(ViewingMatrix(kEyeCartesian, Eye[0], Eye[1], Eye[2], 4, 3, 10),
                               ViewingMatrix(kEyeSpherical, t, p, Rho, 4, 3, 10), 1e-9))
                    << Theta << " " << Phi << " " << Rho;
            }
}

// The camera as a person sets it up: the eye goes to the origin, the world origin lies
// straight ahead, and the view window's corners land on the pyramid's edges, right on the
// right and up on top.
TEST(ViewingMatrix, ViewWindowCornersLandOnThePyramidEdges) {
    const double Width = 4, Height = 3, Distance = 10;
    for (double Theta : {0.0, 30.0, 200.0})
        for (double Phi : {-45.0, 0.0, 60.0}) {
            SCOPED_TRACE(testing::Message() << Theta << " " << Phi);
            const double t = DegToRad(Theta), p = DegToRad(Phi), Rho = 7;
            const Vec Eye = EyeAt(t, p, Rho);
            // The eye is Rho away from the origin, so dividing by Rho makes this a unit vector
            // pointing at the origin.
            const Vec Ahead = {-Eye[0] / Rho, -Eye[1] / Rho, -Eye[2] / Rho};
            const Vec Right = {std::cos(t), std::sin(t), 0};
            const Vec Up = Cross(Right, Ahead);
            // The z part of Up works out as cos(p), which is positive for the elevations used. The
            // check guards the test's own axes, since a flipped Up would swap top and bottom
            // below.
            EXPECT_GT(Up[2], 0.0);
            for (std::uint8_t Mode : {kEyeCartesian, kEyeSpherical}) {
                const TMatrix M =
                    Mode == kEyeCartesian
                        ? ViewingMatrix(kEyeCartesian, Eye[0], Eye[1], Eye[2], Width, Height,
                                        Distance)
                        : ViewingMatrix(kEyeSpherical, t, p, Rho, Width, Height, Distance);
                EXPECT_TRUE(IsVector(Image(Eye, M), 4, {0, 0, 0, 1}, 1e-9));
                EXPECT_TRUE(IsVector(Image({0, 0, 0}, M), 4, {0, 0, Rho, 1}, 1e-9));
                const Vec Centre = Add(Eye, Ahead, Distance);
                for (double Sx : {-1.0, 1.0})
                    for (double Sy : {-1.0, 1.0}) {
                        // For the upper right corner this goes 2 right and 1.5 up at depth 10. The
                        // matrix scales x by 2 * 10 / 4 = 5 and y by 2 * 10 / 3, so both become
                        // 10, equal to the depth.
                        const Vec Corner =
                            Add(Add(Centre, Right, Sx * Width / 2), Up, Sy * Height / 2);
                        EXPECT_TRUE(IsVector(Image(Corner, M), 4,
                                             {Sx * Distance, Sy * Distance, Distance, 1}, 1e-9))
                            << "mode " << int{Mode} << " corner " << Sx << "," << Sy;
                    }
            }
        }
}

TEST(ViewingMatrix, ViewWindowFillsThePlottersViewport) {
    TRecordingCanvas Canvas(360, 360);
    TPantoGraph Plot(Canvas);
    const double t = DegToRad(30), p = DegToRad(45), Rho = 12;
    Plot.SetTransform(ViewingMatrix(kEyeSpherical, t, p, Rho, 10, 10, 30));
    // The world origin lies on the line of sight and lands in the middle: half of 359 is 179.5,
    // which rounds to 180.
    Plot.MoveTo(Vec3(0, 0, 0));
    EXPECT_EQ(Plot.PenX(), 180);
    EXPECT_EQ(Plot.PenY(), 180);

    const Vec Eye = EyeAt(t, p, Rho);
    const Vec Ahead = {-Eye[0] / Rho, -Eye[1] / Rho, -Eye[2] / Rho};
    const Vec Right = {std::cos(t), std::sin(t), 0};
    const Vec Up = Cross(Right, Ahead);
    // Just inside the corners: a line on a face itself is cut by rounding either way.
    const auto Corner = [&](double Sx, double Sy) {
        // The half window is 5, so 4.999 reaches 0.9998 of the way to the edge. That is about
        // pixel 358.96 of 359, which still rounds to the corner.
        const Vec C = Add(Add(Add(Eye, Ahead, 30), Right, Sx * 4.999), Up, Sy * 4.999);
        return Vec3(C[0], C[1], C[2]);
    };
    Plot.MoveTo(Corner(-1, -1));
    Plot.DrawTo(Corner(1, -1));
    Plot.DrawTo(Corner(1, 1));
    Plot.DrawTo(Corner(-1, 1));
    Plot.DrawTo(Corner(-1, -1));
    // Canvas y grows downwards, so the bottom edge, drawn first, has y 359.
    EXPECT_EQ(Canvas.Lines,
              (std::vector<TCanvasLine>{
                  {0, 359, 359, 359}, {359, 359, 359, 0}, {359, 0, 0, 0}, {0, 0, 0, 359}}));
}

TEST(ViewingMatrix, ZeroScreenDistanceCollapsesTheView) {
    // The scale is 2 * 0 / 4 = 0, which wipes out the x and y columns, yet the result is still a
    // full matrix and not a refusal.
    const TMatrix M = ViewingMatrix(kEyeSpherical, DegToRad(30), DegToRad(20), 8, 4, 4, 0);
    ASSERT_EQ(M.Dim, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(M.M[i][0], 0.0);
        EXPECT_EQ(M.M[i][1], 0.0);
    }
}

TEST(ViewingMatrix, UnknownEyeModeBuildsNoMatrixAndNothingIsWritten) {
    TCoutCapture Out;
    EXPECT_EQ(ViewingMatrix(2, 0, 0, 10, 2, 2, 1).Dim, 1);
    EXPECT_EQ(ViewingMatrix(255, 0, 0, 10, 2, 2, 1).Dim, 1);
    // The two known modes, with nearly the same numbers, show that it was the mode that caused the
    // refusals above.
    EXPECT_EQ(ViewingMatrix(kEyeSpherical, 1, 1, 10, 2, 2, 1).Dim, 4);
    EXPECT_EQ(ViewingMatrix(kEyeCartesian, 1, 1, 10, 2, 2, 1).Dim, 4);
    EXPECT_EQ(Out.Text(), "");
}

// Regression: with the eye on the z axis the azimuth has no direction and every element came
// out not a number. The eye given as a point is refused there, as an unknown eye mode is.
TEST(ViewingMatrix, EyeOnTheAxisGivenAsAPointBuildsNoMatrix) {
    TCoutCapture Out;
    // 1e-170 squared underflows to 0, so that eye counts as being on the axis. The 1e-100 used
    // further down squares to 1e-200, which a double can still hold.
    for (const Vec Eye : {Vec{0, 0, 5}, Vec{0, 0, -5}, Vec{-0.0, 0, 0}, Vec{1e-170, 0, 5}})
        EXPECT_EQ(ViewingMatrix(kEyeCartesian, Eye[0], Eye[1], Eye[2], 2, 2, 1).Dim, 1) << Eye[0];
    // Just off the axis the matrix is sound.
    const TMatrix Near = ViewingMatrix(kEyeCartesian, 1e-100, 0, 5, 2, 2, 1);
    ASSERT_EQ(Near.Dim, 4);
    for (const auto& Row : Near.M)
        for (double Element : Row)
            EXPECT_TRUE(std::isfinite(Element));
    EXPECT_TRUE(IsVector(Image({0, 0, 0}, Near), 4, {0, 0, 5, 1}, 1e-12));
    EXPECT_EQ(Out.Text(), "");
}
