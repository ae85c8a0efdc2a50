// Homogeneous vectors and square matrices of the plane (order 3) and of space (order 4).
//
// Conventions callers trip over, written down once:
// - Indices are 0-based: V[0] is x, V[1] y, and the weight is V[Dim - 1], always 1.
// - Points are row vectors multiplied on the left: p' = p * M. A product A * B applies A first.
// - Translations sit in the last row; the last column is never read by VecMatMul.
// - Angles are radians. Dim 1 marks a refused (invalid) result; only its Dim has a meaning.
// - Magnitudes below the tolerance (1e-6 at start-up) count as zero in every product.
#pragma once

#include "wireplot/kernel/export.h"
#include <array>
#include <cmath>
#include <cstdint>
#include <iosfwd>

namespace wireplot::kernel {

/// A homogeneous point: Dim 3 = (x, y, w), Dim 4 = (x, y, z, w), Dim 1 = invalid.
/// A bare declaration is an invalid point of zeros, never indeterminate.
struct TVector {
    std::int8_t Dim = 1;       ///< 3 in the plane, 4 in space, 1 for invalid
    std::array<double, 4> V{}; ///< the components, the weight last
};

/// A square transformation of order Dim (3 or 4; 1 = invalid), row-major: M[row][column].
/// A bare declaration is an invalid matrix of zeros, never indeterminate.
struct TMatrix {
    std::int8_t Dim = 1;                      ///< 3 in the plane, 4 in space, 1 for invalid
    std::array<std::array<double, 4>, 4> M{}; ///< the entries, M[row][column]
};

/// Axis selector of RotationMatrix.
enum TAxis : std::uint8_t { axisX = 0, axisY = 1, axisZ = 2 };

/// The plane point (X, Y, 1).
WIREPLOT_KERNEL_EXPORT TVector Vec2(double X, double Y);
/// The space point (X, Y, Z, 1).
WIREPLOT_KERNEL_EXPORT TVector Vec3(double X, double Y, double Z);
/// A + B with weight 1 (weights are not added); Dim 1, silently, unless both are 3D or both 2D.
WIREPLOT_KERNEL_EXPORT TVector VecAdd(TVector A, TVector B);
/// V * M with weight 1, each component snapped; Dim 1 and a MAT03 line if the orders differ.
WIREPLOT_KERNEL_EXPORT TVector VecMatMul(TVector V, TMatrix M);
/// The order-3 matrix of nine reals given row by row.
WIREPLOT_KERNEL_EXPORT TMatrix Mat3(double a11, double a12, double a13, double a21, double a22,
                                    double a23, double a31, double a32, double a33);
/// The order-4 matrix of sixteen reals given row by row.
WIREPLOT_KERNEL_EXPORT TMatrix Mat4(double a11, double a12, double a13, double a14, double a21,
                                    double a22, double a23, double a24, double a31, double a32,
                                    double a33, double a34, double a41, double a42, double a43,
                                    double a44);
/// A * B, every element snapped; Dim 1 and a MAT01 line if the orders differ.
WIREPLOT_KERNEL_EXPORT TMatrix MatMul(TMatrix A, TMatrix B);
/// Rotation about Axis; Space 0 = plane (axisZ only; MAT02 for axisX/axisY), 1 = space.
/// Sense 1 turns points by +Angle (right-hand rule); any other Sense turns the axes instead.
/// Cases outside these build no matrix and return Dim 1.
WIREPLOT_KERNEL_EXPORT TMatrix RotationMatrix(std::uint8_t Space, TAxis Axis, double Angle,
                                              std::uint8_t Sense);
/// Diagonal matrix of S's factors, order S.Dim (3 or 4); the last diagonal element is 1.
WIREPLOT_KERNEL_EXPORT TMatrix ScalingMatrix(TVector S);
/// Translation by T's offsets, order T.Dim (3 or 4).
WIREPLOT_KERNEL_EXPORT TMatrix TranslationMatrix(TVector T);
/// Degrees to radians; the angle is not reduced.
WIREPLOT_KERNEL_EXPORT double DegToRad(double Degrees);
/// The near-zero tolerance at start-up.
inline constexpr double DefaultTolerance = 1e-6;
namespace detail {
/// The tolerance behind SetTolerance and GetTolerance; read inline on every snap.
extern WIREPLOT_KERNEL_EXPORT double Tolerance;
} // namespace detail

/// X, or 0 where |X| is below the tolerance; a magnitude equal to the tolerance is kept.
/// A NaN is not below anything and passes through unchanged.
inline double SnapZero(double X) {
    return std::fabs(X) < detail::Tolerance ? 0.0 : X;
}
/// Sets the program-wide near-zero tolerance; no check of sign or size.
WIREPLOT_KERNEL_EXPORT void SetTolerance(double T);
/// The program-wide near-zero tolerance.
WIREPLOT_KERNEL_EXPORT double GetTolerance();

/// Where the kernel's diagnostic lines go (MAT01 to MAT03, the parameter reports): std::cout at
/// start-up; null drops them. A program or module whose standard output is its user's sets
/// this, so that no line of the kernel's reaches it unasked.
WIREPLOT_KERNEL_EXPORT void SetReports(std::ostream* Stream);
/// Where the kernel's diagnostic lines go; null when they are dropped.
WIREPLOT_KERNEL_EXPORT std::ostream* Reports();

} // namespace wireplot::kernel
