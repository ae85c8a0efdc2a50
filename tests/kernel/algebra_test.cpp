/*
 * Checks the arithmetic on homogeneous vectors and matrices: building them, adding, multiplying,
 * turning, scaling and moving, and the tolerance that snaps tiny results to zero. A record carries
 * its order in Dim, 3 for the plane and 4 for space, while a Dim of 1 marks the result of a
 * refused operation. Points are row vectors to the left of the matrix, which is why translations
 * sit in the last row and the left factor of a product acts first. Some refusals also write a line
 * to standard output, which the tests capture and compare word for word. The tolerance is shared
 * by the whole program, so tests that change it use a fixture that restores it.
 */
#include "wireplot/kernel/algebra.h"

#include "tests/kernel/kernel_test_util.h"
#include "tests/support/cout_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

using namespace wireplot;

using namespace wireplot::kernel;
using kerneltest::IsMatrix;
using kerneltest::IsVector;
using wireplot::testsupport::TCoutCapture;

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// A vector marked as invalid, with sevens as its components so that a function which computed with
// them anyway would give visible numbers.
TVector Invalid() {
    return TVector{1, {7, 7, 7, 7}};
}

// An identity matrix in everything but Dim, so nothing except the order can cause it to be
// refused.
TMatrix InvalidMatrix() {
    TMatrix M = Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    M.Dim = 1;
    return M;
}

// Tests that change the program-wide tolerance put it back.
class ToleranceTest : public testing::Test {
protected:
    // Runs after a failed assertion too, so a changed tolerance cannot reach later tests, whose
    // expected values depend on the default.
    void TearDown() override { SetTolerance(DefaultTolerance); }
};

} // namespace

TEST(Builders, FillTheRecordWithWeightOneAndNoSnapping) {
    EXPECT_TRUE(IsVector(Vec2(2, 3), 3, {2, 3, 1}));
    EXPECT_TRUE(IsVector(Vec3(2, 3, 4), 4, {2, 3, 4, 1}));
    // 1e-9 is well below the default tolerance of 1e-6 and would turn into 0 if the builder
    // snapped.
    EXPECT_TRUE(IsVector(Vec3(1e-9, -1e-9, 0), 4, {1e-9, -1e-9, 0, 1}));
    EXPECT_TRUE(
        IsMatrix(Mat3(1, 2, 3, 4, 5, 6, 7, 8, 1e-9), 3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 1e-9}}));
    EXPECT_TRUE(IsMatrix(Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1e-9), 4,
                         {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 1e-9}}));
}

TEST(VecAdd, AddsComponentsAndKeepsWeightOne) {
    EXPECT_TRUE(IsVector(VecAdd(Vec3(1, 2, 3), Vec3(4, 5, 6)), 4, {5, 7, 9, 1}));
    EXPECT_TRUE(IsVector(VecAdd(Vec2(1, 2), Vec2(-4, 0.5)), 3, {-3, 2.5, 1}));
    // Weights are not added, even when a caller left one that is not 1.
    EXPECT_TRUE(IsVector(VecAdd(TVector{4, {1, 1, 1, 3}}, Vec3(1, 1, 1)), 4, {2, 2, 2, 1}));
    // Sums are not snapped.
    EXPECT_TRUE(IsVector(VecAdd(Vec3(1e-9, 0, 0), Vec3(1e-9, 0, 0)), 4, {2e-9, 0, 0, 1}));
}

TEST(VecAdd, RefusesMismatchedOrInvalidOperandsSilently) {
    // The last pair shows that equal orders are not enough: both are 2, and the sum is still
    // refused.
    const struct {
        TVector A, B;
    } Cases[] = {
        {Vec2(1, 2), Vec3(1, 2, 3)},
        {Vec3(1, 2, 3), Vec2(1, 2)},
        {Invalid(), Vec3(1, 2, 3)},
        {Invalid(), Invalid()},
        {TVector{2, {1, 2, 3, 4}}, TVector{2, {1, 2, 3, 4}}},
    };
    for (const auto& Case : Cases) {
        // A new capture for each case keeps the output of one from being counted with the next. It
        // must exist before the call it watches.
        TCoutCapture Out;
        EXPECT_EQ(VecAdd(Case.A, Case.B).Dim, 1) << int{Case.A.Dim} << " + " << int{Case.B.Dim};
        EXPECT_EQ(Out.Text(), "");
    }
}

TEST(VecMatMul, MultipliesARowVectorOnTheLeft) {
    const TMatrix M = Mat4(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 20, 30, 1);
    // x' = 1*1 + 1*4 + 1*7 + 10, and so on: the last row is the translation.
    EXPECT_TRUE(IsVector(VecMatMul(Vec3(1, 1, 1), M), 4, {22, 35, 48, 1}));
    // In the plane the third row is the translation: x' = 2*1 + 3*3 + 5 = 16 and y' = 2*2 + 3*4 +
    // 6 = 22.
    EXPECT_TRUE(IsVector(VecMatMul(Vec2(2, 3), Mat3(1, 2, 0, 3, 4, 0, 5, 6, 1)), 3, {16, 22, 1}));
}

TEST(VecMatMul, IgnoresTheLastColumnButUsesTheWeight) {
    TMatrix M = TranslationMatrix(Vec3(5, 6, 7));
    // With these two entries a full product would give the weight 1*5 + 1*9 = 14. The result must
    // have weight 1 all the same.
    M.M[0][3] = 5;
    M.M[3][3] = 9;
    EXPECT_TRUE(IsVector(VecMatMul(Vec3(1, 1, 1), M), 4, {6, 7, 8, 1}));
    // A weight of 2 doubles the translation: the weight multiplies the last row.
    EXPECT_TRUE(IsVector(VecMatMul(TVector{4, {1, 1, 1, 2}}, M), 4, {11, 13, 15, 1}));
}

TEST(VecMatMul, SumsTermsInAscendingRowOrder) {
    // 1 is added first and then lost against 1e16; any other order would keep it.
    const TMatrix M = Mat4(1, 0, 0, 0, 1e16, 0, 0, 0, -1e16, 0, 0, 0, 0, 0, 0, 1);
    // Doubles near 1e16 are 2 apart, so 1 + 1e16 rounds back to 1e16 and the third row then
    // cancels it to 0. Summing from the last row up would give 1.
    EXPECT_EQ(VecMatMul(Vec3(1, 1, 1), M).V[0], 0.0);
}

// The limit itself is kept: 9.99e-7 becomes 0 and 1e-6 stays, with either sign.
TEST(VecMatMul, SnapsEachComponentBelowTheTolerance) {
    const double Values[] = {9.99e-7, -9.99e-7, 1e-6, -1e-6, 2e-6, 0};
    const double Expected[] = {0, 0, 1e-6, -1e-6, 2e-6, 0};
    for (int i = 0; i < 6; ++i) {
        // Starting from the origin, x' is exactly the offset under test, with no rounding from
        // other terms. The 1 in y shows that a neighbour is left alone.
        const TVector R = VecMatMul(Vec3(0, 0, 0), TranslationMatrix(Vec3(Values[i], 1, 0)));
        EXPECT_TRUE(IsVector(R, 4, {Expected[i], 1, 0, 1})) << Values[i];
    }
}

TEST(VecMatMul, MismatchWritesMat03AndGivesInvalid) {
    // The line names the orders of the records, so a plane vector counts as dimension 3.
    // RotationMatrix gives order 4 when its first argument is 1 and order 3 when it is 0. Two
    // invalid operands have equal orders, 1 and 1, and are refused without a line.
    const struct {
        TVector V;
        TMatrix M;
        const char* Line;
    } Cases[] = {
        {Vec2(1, 0), RotationMatrix(1, axisZ, 0, 0),
         "MAT03: Ignoring attempt to multiply a vector of dimension 3 by a square matrix of "
         "dimension 4.\n"},
        {Vec3(1, 0, 0), RotationMatrix(0, axisZ, 0, 0),
         "MAT03: Ignoring attempt to multiply a vector of dimension 4 by a square matrix of "
         "dimension 3.\n"},
        {Invalid(), RotationMatrix(1, axisZ, 0, 0),
         "MAT03: Ignoring attempt to multiply a vector of dimension 1 by a square matrix of "
         "dimension 4.\n"},
        {Vec3(1, 0, 0), InvalidMatrix(),
         "MAT03: Ignoring attempt to multiply a vector of dimension 4 by a square matrix of "
         "dimension 1.\n"},
        {Invalid(), InvalidMatrix(), ""},
    };
    for (const auto& Case : Cases) {
        TCoutCapture Out;
        const TVector R = VecMatMul(Case.V, Case.M);
        EXPECT_EQ(R.Dim, 1);
        EXPECT_EQ(Out.Text(), Case.Line);
    }
}

TEST(MatMul, AppliesTheLeftFactorFirst) {
    // Turn x towards y, then move by (10, 0, 0): (1, 0, 0) ends at (10, 1, 0).
    const TMatrix Turn = RotationMatrix(1, axisZ, Pi / 2, 1);
    const TMatrix Move = TranslationMatrix(Vec3(10, 0, 0));
    EXPECT_TRUE(IsVector(VecMatMul(Vec3(1, 0, 0), MatMul(Turn, Move)), 4, {10, 1, 0, 1}));
    // The other way round, the point first moves to (11, 0, 0) and the turn then carries it to (0,
    // 11, 0).
    EXPECT_TRUE(IsVector(VecMatMul(Vec3(1, 0, 0), MatMul(Move, Turn)), 4, {0, 11, 0, 1}));
    EXPECT_TRUE(IsMatrix(MatMul(Mat3(1, 2, 0, 3, 4, 0, 5, 6, 1), Mat3(0, 1, 0, 1, 0, 0, 1, 1, 1)),
                         3, {{2, 1, 0}, {4, 3, 0}, {7, 6, 1}}));
}

TEST(MatMul, SnapsEveryElementIncludingTheLastRowAndColumn) {
    // 5e-7 is below the tolerance, so the four corners vanish, the weight's corner included.
    // Unlike the vector product, the matrix product does not put a 1 back there, and the result
    // still counts as a valid matrix of order 4.
    const TMatrix Small = Mat4(5e-7, 0, 0, 5e-7, 0, 1, 0, 0, 0, 0, 1, 0, 5e-7, 0, 0, 5e-7);
    EXPECT_TRUE(IsMatrix(MatMul(Small, Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)), 4,
                         {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}));
}

TEST(MatMul, MismatchWritesMat01AndGivesInvalid) {
    // The two blanks after the colon are part of the expected text. As with vectors, two invalid
    // matrices are refused without a line.
    const struct {
        TMatrix A, B;
        const char* Line;
    } Cases[] = {
        {Mat3(1, 0, 0, 0, 1, 0, 0, 0, 1), RotationMatrix(1, axisX, 0, 0),
         "MAT01: Ignoring attempt to multiply square matrices of different dimensions:  3 and "
         "4.\n"},
        {RotationMatrix(1, axisX, 0, 0), InvalidMatrix(),
         "MAT01: Ignoring attempt to multiply square matrices of different dimensions:  4 and "
         "1.\n"},
        {InvalidMatrix(), InvalidMatrix(), ""},
    };
    for (const auto& Case : Cases) {
        TCoutCapture Out;
        EXPECT_EQ(MatMul(Case.A, Case.B).Dim, 1);
        EXPECT_EQ(Out.Text(), Case.Line);
    }
}

TEST(RotationMatrix, QuarterTurnsAreExact) {
    // The cosine of Pi / 2 in doubles is about 6e-17, not 0; the snapping makes these entries
    // exact. Sense 0 here and sense 1 below put the minus sign on opposite sides of the diagonal.
    EXPECT_TRUE(IsMatrix(RotationMatrix(1, axisZ, Pi / 2, 0), 4,
                         {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}));
    EXPECT_TRUE(
        IsMatrix(RotationMatrix(0, axisZ, Pi / 2, 1), 3, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}));
    EXPECT_TRUE(IsVector(VecMatMul(Vec2(1, 0), RotationMatrix(0, axisZ, Pi / 2, 1)), 3, {0, 1, 1}));
}

TEST(RotationMatrix, SenseOneTurnsPointsByTheRightHandRule) {
    // Each row is a quarter turn that carries From onto To. The loop uses it in both directions:
    // sense 1 must take From to To, and the other senses To back to From.
    const struct {
        TAxis Axis;
        TVector From, To;
    } Cases[] = {
        {axisX, Vec3(0, 1, 0), Vec3(0, 0, 1)}, // y towards z
        {axisY, Vec3(0, 0, 1), Vec3(1, 0, 0)}, // z towards x
        {axisZ, Vec3(1, 0, 0), Vec3(0, 1, 0)}, // x towards y
    };
    for (const auto& Case : Cases) {
        const auto& F = Case.From.V;
        const auto& T = Case.To.V;
        EXPECT_TRUE(IsVector(VecMatMul(Case.From, RotationMatrix(1, Case.Axis, Pi / 2, 1)), 4,
                             {T[0], T[1], T[2], 1}))
            << "axis " << int{Case.Axis};
        // Any other sense turns the axes, so the point goes the other way.
        for (std::uint8_t Sense : {0, 2, 255})
            EXPECT_TRUE(IsVector(VecMatMul(Case.To, RotationMatrix(1, Case.Axis, Pi / 2, Sense)), 4,
                                 {F[0], F[1], F[2], 1}))
                << "axis " << int{Case.Axis} << " sense " << int{Sense};
    }
}

TEST(RotationMatrix, KeepsCosineAndSineOfOtherAngles) {
    const double a = DegToRad(30);
    // Sense 1 works with the negated angle: for 30 degrees s is -0.5, so the third row starts with
    // 0.5 and a point on z gains a positive x, as in the z towards x case above. Entries are
    // compared with values computed the same way.
    const double c = std::cos(-a), s = std::sin(-a);
    EXPECT_TRUE(IsMatrix(RotationMatrix(1, axisY, a, 1), 4,
                         {{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}}));
}

TEST(RotationMatrix, CasesOutsideTheListBuildNoMatrix) {
    // Space 0 takes axisZ alone and explains this for the other two axes. An axis outside the
    // list, or a space other than 0 and 1, gives the invalid matrix without a line.
    const struct {
        std::uint8_t Space;
        TAxis Axis;
        const char* Line;
    } Cases[] = {
        {0, axisX, "MAT02:  FOR 2D rotation in x-y plane, specify 'axisZ'\n"},
        {0, axisY, "MAT02:  FOR 2D rotation in x-y plane, specify 'axisZ'\n"},
        {0, static_cast<TAxis>(3), ""},
        {1, static_cast<TAxis>(3), ""},
        {2, axisZ, ""},
        {255, axisX, ""},
    };
    for (const auto& Case : Cases) {
        TCoutCapture Out;
        EXPECT_EQ(RotationMatrix(Case.Space, Case.Axis, 0.3, 1).Dim, 1)
            << int{Case.Space} << "/" << int{Case.Axis};
        EXPECT_EQ(Out.Text(), Case.Line);
    }
}

TEST(ScalingMatrix, IsDiagonalWithOneLast) {
    EXPECT_TRUE(IsMatrix(ScalingMatrix(Vec3(2, 3, 4)), 4,
                         {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}));
    EXPECT_TRUE(IsVector(VecMatMul(Vec3(1, 1, 1), ScalingMatrix(Vec3(2, 3, 4))), 4, {2, 3, 4, 1}));
    // The factors' weight is not a factor.
    EXPECT_TRUE(
        IsMatrix(ScalingMatrix(TVector{3, {2, 3, 9, 0}}), 3, {{2, 0, 0}, {0, 3, 0}, {0, 0, 1}}));
}

TEST(TranslationMatrix, PutsTheOffsetsInTheLastRow) {
    EXPECT_TRUE(IsMatrix(TranslationMatrix(Vec2(5, 7)), 3, {{1, 0, 0}, {0, 1, 0}, {5, 7, 1}}));
    // The offsets reach the point through its weight of 1: (1 + 5, 1 + 7).
    EXPECT_TRUE(IsVector(VecMatMul(Vec2(1, 1), TranslationMatrix(Vec2(5, 7))), 3, {6, 8, 1}));
    EXPECT_TRUE(IsMatrix(TranslationMatrix(Vec3(5, 7, 9)), 4,
                         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 7, 9, 1}}));
}

TEST(Builders, VectorsOfNoOrderBuildNoMatrixAndSayNothing) {
    // The orders on both sides of the valid 3 and 4, and a negative one that must not be used as a
    // size or an index.
    for (std::int8_t Dim : {1, 2, 5, -3}) {
        TCoutCapture Out;
        const TVector V{Dim, {1, 2, 3, 4}};
        // An int8_t is a character type and would print as a control character; converted to int
        // it prints as a number.
        EXPECT_EQ(ScalingMatrix(V).Dim, 1) << int{Dim};
        EXPECT_EQ(TranslationMatrix(V).Dim, 1) << int{Dim};
        EXPECT_EQ(Out.Text(), "");
    }
}

TEST(DegToRad, ConvertsWithoutReducing) {
    EXPECT_EQ(DegToRad(180), Pi);
    EXPECT_EQ(DegToRad(-90), -Pi / 2);
    EXPECT_EQ(DegToRad(0), 0.0);
    // Two full turns stay 4 * Pi and are not brought back to 0. These last two checks allow a few
    // units in the last place, while those above ask for equality.
    EXPECT_DOUBLE_EQ(DegToRad(720), 4 * Pi);
    EXPECT_DOUBLE_EQ(DegToRad(30), Pi / 6);
}

TEST(DegToRad, RoundsTheExactProductOnce) {
    // The correctly rounded products of the angles with pi / 180; the sphere scene's
    // parallels step by 14.4 degrees.
    const struct {
        // 14.4 * 13 in doubles lies slightly above 187.2, and the two results must differ in their
        // last digits accordingly. EXPECT_EQ accepts no neighbouring double, so multiplying by Pi
        // and then dividing by 180, which rounds twice, may miss these values.
        double Degrees, Radians;
    } Cases[] = {
        {30.0, 0.5235987755982989},
        {14.4 * 13, 3.2672563597333855},
        {187.2, 3.2672563597333846},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(DegToRad(Case.Degrees), Case.Radians) << Case.Degrees << " degrees";
}

TEST_F(ToleranceTest, SnapZeroKeepsMagnitudesAtOrAboveTheTolerance) {
    // Pins the default, which the limits of the cases below rely on.
    EXPECT_EQ(GetTolerance(), 1e-6);
    const struct {
        double X, Snapped;
    } Cases[] = {
        {0, 0},      {9.99e-7, 0}, {-9.99e-7, 0}, {1e-6, 1e-6}, {-1e-6, -1e-6},
        {1e-300, 0}, {1, 1},       {Inf, Inf},    {-Inf, -Inf},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(SnapZero(Case.X), Case.Snapped) << Case.X;
    // A NaN is not below the tolerance and must come through, not turn into 0. It equals nothing,
    // so the table above cannot hold it.
    EXPECT_TRUE(std::isnan(SnapZero(NaN)));
}

TEST_F(ToleranceTest, SetToleranceChangesZeroForEveryProduct) {
    // A tolerance this large makes ordinary numbers vanish: 0.4 becomes 0 in vector and matrix
    // products alike, while 0.5, the limit itself, and 0.6 stay.
    SetTolerance(0.5);
    EXPECT_EQ(GetTolerance(), 0.5);
    EXPECT_EQ(SnapZero(0.4), 0.0);
    EXPECT_EQ(SnapZero(0.5), 0.5);
    EXPECT_TRUE(
        IsVector(VecMatMul(Vec2(0.4, 0.6), Mat3(1, 0, 0, 0, 1, 0, 0, 0, 1)), 3, {0, 0.6, 1}));
    EXPECT_TRUE(IsMatrix(MatMul(Mat3(0.4, 0, 0, 0, 1, 0, 0, 0, 1), Mat3(1, 0, 0, 0, 1, 0, 0, 0, 1)),
                         3, {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    // With no tolerance nothing is snapped, not even the residue of cos(pi/2).
    SetTolerance(0);
    // No magnitude is below 0, so the residue stays; it exists because Pi is the nearest double to
    // pi and not pi itself.
    EXPECT_NE(RotationMatrix(1, axisZ, Pi / 2, 0).M[0][0], 0.0);
}
