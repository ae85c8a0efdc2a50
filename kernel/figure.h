// What a picture needs beyond the kernel's lines: text and filled polygons. The kernel itself
// draws only through TCanvas; the scenes draw axes, titles, colour bars and hidden-line fills
// through TFigureCanvas, which every output canvas (raster, PNG, SVG, PDF, the window's bitmap
// and the printed page) implements.
//
// Conventions: canvas pixels as TCanvas has them (origin top-left, y down); one sans-serif face
// in every output, its size given as the em height in pixels; text is UTF-8.
#pragma once

#include "kernel/canvas.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kernel {

/// A canvas pixel, y down.
struct TPoint {
    int X, Y;
};

/// Which point of a text's box lies at the point given to TextOut.
enum class THorizontalAnchor : std::uint8_t {
    Left,   ///< the box's left edge
    Centre, ///< the middle of its width
    Right,  ///< its right edge
};
enum class TVerticalAnchor : std::uint8_t {
    Top,    ///< the box's top: the font's ascent above the baseline
    Middle, ///< halfway between top and bottom
    Bottom, ///< the box's bottom: the font's descent below the baseline
};
struct TAnchor {
    THorizontalAnchor Horizontal = THorizontalAnchor::Left;
    TVerticalAnchor Vertical = TVerticalAnchor::Top;
};

/// The box a text fills, in pixels: its advance width and ascent plus descent.
struct TTextSize {
    int Width = 0, Height = 0;
};

/// A canvas that also writes text and fills polygons.
class TFigureCanvas : public TCanvas {
public:
    /// Writes Text in Pen.Color, Size pixels to the em, its box placed at (X, Y) by Anchor.
    virtual void TextOut(int X, int Y, std::string_view Text, TAnchor Anchor, int Size) = 0;
    /// The box that TextOut fills for Text at Size; what the scenes lay labels out by.
    virtual TTextSize TextExtent(std::string_view Text, int Size) const = 0;
    /// Fills the polygon through Points (closed, nonzero winding) in Brush.Color, without an
    /// outline; fewer than three points fill nothing.
    virtual void Polygon(std::span<const TPoint> Points) = 0;
};

} // namespace kernel
