// What the window makes of the style options: the switches it offers, on the style it draws.
#pragma once

#include "scenes/surface_picture.h"
#include "wireplot/plot/options.h"

namespace wireplot::plot {

/// How a window's switch turns an option on the style it draws; a null IsOn for an option the
/// window does not switch.
struct TWindowSwitch {
    bool (*IsOn)(const scenes::TSurfaceStyle& Style) = nullptr;
    void (*Turn)(scenes::TSurfaceStyle& Style, bool On) = nullptr;
    /// The picture is laid out anew (views come or go), not only drawn again.
    bool Relayout = false;
};

/// The window's switch of Option, one of StyleOptions().
const TWindowSwitch& WindowSwitch(const TStyleOption& Option);

} // namespace wireplot::plot
