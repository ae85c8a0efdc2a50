// The drawing surface the plotter and the windows draw on.
// Canvas pixels have their origin at the top-left pixel, y growing downwards.
#pragma once

#include "wireplot/kernel/export.h"
#include <cstdint>

namespace wireplot::kernel {

/// A colour as 0x00BBGGRR.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000, clWhite = 0xFFFFFF, clRed = 0x0000FF,
                        clGreen = 0x008000, clBlue = 0xFF0000, clPurple = 0x800080,
                        clFuchsia = 0xFF00FF;

/// The red, green and blue parts of a colour, each 0 to 255.
struct TRgb {
    /// Red, green and blue.
    ///@{
    std::uint8_t R, G, B;
    ///@}
};

/// Unpacks 0x00BBGGRR: red is the lowest byte.
constexpr TRgb RgbOf(TColor Color) {
    return {static_cast<std::uint8_t>(Color & 0xFF), static_cast<std::uint8_t>((Color >> 8) & 0xFF),
            static_cast<std::uint8_t>((Color >> 16) & 0xFF)};
}

/// A rectangle of canvas pixels; Right and Bottom lie just outside it.
struct TRect {
    /// The edges in canvas pixels.
    ///@{
    int Left, Top, Right, Bottom;
    ///@}
};

/// How lines are drawn.
struct TPen {
    TColor Color = clBlack; ///< the lines' colour
};

/// How areas are filled.
struct TBrush {
    TColor Color = clWhite; ///< the fill's colour
};

/// The abstract drawing surface: a bitmap, a printer page or a recording.
class WIREPLOT_KERNEL_EXPORT TCanvas {
public:
    virtual ~TCanvas() = default;
    TPen Pen;     ///< colour of the lines drawn from now on
    TBrush Brush; ///< colour that FillRect fills with
    /// The drawable area in pixels: (0, 0, W, H) for a W x H bitmap.
    virtual TRect ClipRect() const = 0;
    /// Moves the canvas's own pen to a pixel.
    virtual void MoveTo(int X, int Y) = 0;
    /// Draws a line in Pen.Color from the canvas pen to a pixel, which becomes the pen.
    virtual void LineTo(int X, int Y) = 0;
    /// Fills R with Brush.Color, its right and bottom edges excluded.
    virtual void FillRect(const TRect& R) = 0;
};

} // namespace wireplot::kernel
