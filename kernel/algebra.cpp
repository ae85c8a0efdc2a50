/*
 * Builds and combines the homogeneous points and square matrices that carry 2D and 3D transforms.
 * Points are row vectors multiplied from the left, so MatMul(A, B) yields a transform that applies
 * A first and B second. Failure travels as a value: a result with Dim 1 is refused by each later
 * operation here, so callers can chain calls and test the end. The tolerance and the report stream
 * are shared by the whole process.
 */
#include "wireplot/kernel/algebra.h"

#include <atomic>
#include <cmath>
#include <iostream>

namespace wireplot::kernel {

double detail::Tolerance = DefaultTolerance;

namespace {

// Dim 1 fails IsOrder, which is what marks the value as unusable; the zeroed coordinates carry no
// meaning.
TVector Invalid() {
    TVector R{};
    R.Dim = 1;
    return R;
}

TMatrix InvalidMatrix() {
    TMatrix R{};
    R.Dim = 1;
    return R;
}

bool IsOrder(std::int8_t Dim) {
    return Dim == 3 || Dim == 4;
}

} // namespace

// Dim counts the homogeneous 1 as well, so a plane point has Dim 3 and matches a 3 by 3 matrix.
TVector Vec2(double X, double Y) {
    return TVector{3, {X, Y, 1.0, 0.0}};
}

TVector Vec3(double X, double Y, double Z) {
    return TVector{4, {X, Y, Z, 1.0}};
}

TVector VecAdd(TVector A, TVector B) {
    if (!IsOrder(A.Dim) || A.Dim != B.Dim) return Invalid();
    const int n = A.Dim;
    TVector R = A;
    for (int i = 0; i < n - 1; ++i)
        R.V[i] = A.V[i] + B.V[i];
    // Adding the homogeneous parts would give 2, so the last one is set back: (1, 2, 1) + (3, 4,
    // 1) is (4, 6, 1).
    R.V[n - 1] = 1.0;
    return R;
}

TVector VecMatMul(TVector V, TMatrix M) {
    if (V.Dim != M.Dim) {
        if (std::ostream* Out = Reports())
            *Out << "MAT03: Ignoring attempt to multiply a vector of "
                 << "dimension " << int{V.Dim} << " by a square matrix of dimension " << int{M.Dim}
                 << "." << std::endl;
        return Invalid();
    }
    // Two operands of Dim 1 agree with each other and get this far; they fail without a report.
    if (!IsOrder(M.Dim)) return Invalid();
    const int n = M.Dim;
    TVector R = V;
    for (int j = 0; j < n - 1; ++j) {
        double Sum = 0.0;
        for (int k = 0; k < n; ++k)
            Sum = V.V[k] * M.M[k][j] + Sum;
        R.V[j] = SnapZero(Sum);
    }
    // The last column of M is never read: the result is taken as affine, with no division by a
    // homogeneous part.
    R.V[n - 1] = 1.0;
    return R;
}

TMatrix Mat3(double a11, double a12, double a13, double a21, double a22, double a23, double a31,
             double a32, double a33) {
    TMatrix R{};
    R.Dim = 3;
    R.M[0] = {a11, a12, a13, 0.0};
    R.M[1] = {a21, a22, a23, 0.0};
    R.M[2] = {a31, a32, a33, 0.0};
    return R;
}

TMatrix Mat4(double a11, double a12, double a13, double a14, double a21, double a22, double a23,
             double a24, double a31, double a32, double a33, double a34, double a41, double a42,
             double a43, double a44) {
    TMatrix R{};
    R.Dim = 4;
    R.M[0] = {a11, a12, a13, a14};
    R.M[1] = {a21, a22, a23, a24};
    R.M[2] = {a31, a32, a33, a34};
    R.M[3] = {a41, a42, a43, a44};
    return R;
}

TMatrix MatMul(TMatrix A, TMatrix B) {
    if (A.Dim != B.Dim) {
        if (std::ostream* Out = Reports())
            *Out << "MAT01: Ignoring attempt to multiply square matrices of "
                 << "different dimensions:  " << int{A.Dim} << " and " << int{B.Dim} << "."
                 << std::endl;
        return InvalidMatrix();
    }
    if (!IsOrder(A.Dim)) return InvalidMatrix();
    const int n = A.Dim;
    // Zeroed first, so at order 3 the unused fourth row and column stay 0.
    TMatrix R{};
    R.Dim = A.Dim;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double Sum = 0.0;
            for (int k = 0; k < n; ++k)
                Sum = A.M[i][k] * B.M[k][j] + Sum;
            R.M[i][j] = SnapZero(Sum);
        }
    return R;
}

// With row vectors a positive Angle turns clockwise unless Sense is 1: in the plane, 90 degrees
// (given in radians) takes (1, 0) to (0, -1), and Sense 1 takes it to (0, 1).
TMatrix RotationMatrix(std::uint8_t Space, TAxis Axis, double Angle, std::uint8_t Sense) {
    const double a = Sense == 1 ? -Angle : Angle;
    const double c = SnapZero(std::cos(a));
    const double s = SnapZero(std::sin(a));
    if (Space == 0) {
        if (Axis == axisZ) return Mat3(c, -s, 0, s, c, 0, 0, 0, 1);
        if (Axis == axisX || Axis == axisY)
            if (std::ostream* Out = Reports())
                *Out << "MAT02:  FOR 2D rotation in x-y plane, "
                     << "specify 'axisZ'" << std::endl;
        return InvalidMatrix();
    }
    if (Space == 1) {
        switch (Axis) {
        case axisX:
            return Mat4(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
        case axisY:
            return Mat4(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
        case axisZ:
            return Mat4(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
        }
    }
    // Reached by a Space other than 0 or 1, or by an unknown axis in space.
    return InvalidMatrix();
}

TMatrix ScalingMatrix(TVector S) {
    if (S.Dim == 3) return Mat3(S.V[0], 0, 0, 0, S.V[1], 0, 0, 0, 1);
    if (S.Dim == 4) return Mat4(S.V[0], 0, 0, 0, 0, S.V[1], 0, 0, 0, 0, S.V[2], 0, 0, 0, 0, 1);
    return InvalidMatrix();
}

// The offsets sit in the last row, where the point's trailing 1 picks them up: (2, 3, 1) moved by
// (10, 20) gives (12, 23, 1).
TMatrix TranslationMatrix(TVector T) {
    if (T.Dim == 3) return Mat3(1, 0, 0, 0, 1, 0, T.V[0], T.V[1], 1);
    if (T.Dim == 4) return Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, T.V[0], T.V[1], T.V[2], 1);
    return InvalidMatrix();
}

double DegToRad(double Degrees) {
    // pi / 180 as the unevaluated sum Hi + Lo, so that the product is rounded once: pi / 180
    // rounded first would make DegToRad(30) one unit in the last place short.
    constexpr double Hi = 0.017453292519943295, Lo = 2.9486522708701687e-19;
    return std::fma(Degrees, Hi, Degrees * Lo);
}

void SetTolerance(double T) {
    detail::Tolerance = T;
}

double GetTolerance() {
    return detail::Tolerance;
}

namespace {
std::atomic<std::ostream*> ReportStream{&std::cout};
} // namespace

// Null turns reports off. The stream is not owned, so it must outlive its use here.
void SetReports(std::ostream* Stream) {
    ReportStream.store(Stream);
}

std::ostream* Reports() {
    return ReportStream.load();
}

} // namespace wireplot::kernel
