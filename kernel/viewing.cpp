#include "wireplot/kernel/viewing.h"

#include <cmath>
#include <numbers>

namespace wireplot::kernel {

TMatrix ViewingMatrix(std::uint8_t EyeMode, double Eye1, double Eye2, double Eye3,
                      double ScreenWidth, double ScreenHeight, double ScreenDistance) {
    if (EyeMode != kEyeCartesian && EyeMode != kEyeSpherical) return TMatrix{};
    // On the z axis the eye's azimuth has no direction: r below would be a zero divisor.
    const double q = Eye1 * Eye1 + Eye2 * Eye2;
    if (EyeMode == kEyeCartesian && q == 0) return TMatrix{};
    constexpr double HalfPi = std::numbers::pi / 2;

    // Move the eye to the origin.
    TVector T;
    if (EyeMode == kEyeCartesian) {
        T = Vec3(-Eye1, -Eye2, -Eye3);
    } else {
        const double d = -Eye3 * std::cos(Eye2);
        T = Vec3(d * std::cos(Eye1 - HalfPi), d * std::sin(Eye1 - HalfPi), -Eye3 * std::sin(Eye2));
    }
    TMatrix VM = TranslationMatrix(T);

    // World up (+z) becomes +y.
    VM = MatMul(VM, RotationMatrix(1, axisX, HalfPi, 0));

    // Azimuth about y, then elevation about x: the line of sight runs along -z.
    if (EyeMode == kEyeCartesian) {
        const double r = std::sqrt(q);
        const double cTheta = -Eye2 / r, sTheta = Eye1 / r;
        VM = MatMul(VM, Mat4(cTheta, 0, sTheta, 0, 0, 1, 0, 0, -sTheta, 0, cTheta, 0, 0, 0, 0, 1));
        const double R = std::sqrt(Eye3 * Eye3 + q);
        const double cPhi = r / R, sPhi = -Eye3 / R;
        VM = MatMul(VM, Mat4(1, 0, 0, 0, 0, cPhi, -sPhi, 0, 0, sPhi, cPhi, 0, 0, 0, 0, 1));
    } else {
        VM = MatMul(VM, RotationMatrix(1, axisY, -Eye1, 1));
        VM = MatMul(VM, RotationMatrix(1, axisX, Eye2, 1));
    }

    // Scale the view window onto the pyramid and reflect so the line of sight is +z.
    const TVector S =
        Vec3(ScreenDistance / (0.5 * ScreenWidth), ScreenDistance / (0.5 * ScreenHeight), -1);
    return MatMul(VM, ScalingMatrix(S));
}

} // namespace wireplot::kernel
