// The camera of the perspective views: a matrix from world to eye coordinates.
#pragma once

#include "wireplot/kernel/algebra.h"
#include "wireplot/kernel/export.h"

#include <cstdint>

namespace wireplot::kernel {

/// Eye modes of ViewingMatrix.
inline constexpr std::uint8_t kEyeCartesian = 0; ///< the eye is the point (Eye1, Eye2, Eye3)
inline constexpr std::uint8_t kEyeSpherical = 1; ///< azimuth, elevation and distance

/// The order-4 matrix that takes world points (z up) to eye coordinates: the eye at the origin,
/// +z along the line of sight to the world origin, +y up, and x, y scaled so that the view
/// window (ScreenWidth x ScreenHeight at ScreenDistance) fills the pyramid |x|, |y| <= z.
/// kEyeCartesian: the eye is the point (Eye1, Eye2, Eye3); on the z axis (within 1e-154,
/// where the azimuth has no direction) it gives Dim 1.
/// kEyeSpherical: azimuth Eye1 and elevation Eye2 in radians, distance Eye3; azimuth 0 looks
/// along +y. Any other EyeMode defines no eye and gives Dim 1. Nothing is written.
WIREPLOT_KERNEL_EXPORT TMatrix ViewingMatrix(std::uint8_t EyeMode, double Eye1, double Eye2,
                                             double Eye3, double ScreenWidth, double ScreenHeight,
                                             double ScreenDistance);

} // namespace wireplot::kernel
