// Colour by height: a perceptually uniform map from dark violet through blue and green to
// yellow, in a modest number of distinct colours so that a palette picture never runs out.
#pragma once

#include "wireplot/kernel/canvas.h"

#include <functional>

namespace wireplot::scenes {

/// The colour of a mesh segment from its mean height Z (the grid's own stored heights, not
/// fitted or transformed); empty draws every segment in the canvas's Pen.Color.
using THeightColour = std::function<kernel::TColor(double Z)>;

/// How many distinct colours the map has.
inline constexpr int ColourSteps = 64;

/// The map at T, 0 (lowest) to 1 (highest); T outside is held to the ends, NaN is the middle.
kernel::TColor ColourAt(double T);

/// Heights Low..High along the whole map; a flat range (Low == High) is the map's middle.
THeightColour HeightColour(double Low, double High);

/// Colour with its perceived lightness and chroma (OKLab's L, a and b) times Factor (held to
/// 0..1), its hue kept: a shaded colour reads as the same colour in shadow, not as another.
kernel::TColor Darkened(kernel::TColor Colour, double Factor);

/// Colour moved the fraction T (0..1) of the way to white in OKLab: a paler tint of one hue.
kernel::TColor Tinted(kernel::TColor Colour, double T);

} // namespace wireplot::scenes
