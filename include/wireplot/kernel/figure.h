// What a picture needs beyond the kernel's lines: text and filled polygons. The kernel itself
// draws only through TCanvas; the scenes draw axes, titles, colour bars and hidden-line fills
// through TFigureCanvas, which every output canvas (raster, PNG, SVG, PDF, the window's bitmap
// and the printed page) implements.
//
// Conventions: canvas pixels as TCanvas has them (origin top-left, y down); one sans-serif face
// in every output, its size given as the em height in pixels; text is UTF-8.
#pragma once

#include "wireplot/kernel/canvas.h"
#include "wireplot/kernel/export.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

namespace wireplot::kernel {

/// Text sizes are taken within 1 to this many pixels to the em: a glyph's bitmap grows with
/// the square of its size. Larger sizes are drawn at this size; smaller ones draw nothing.
inline constexpr int MaxTextSize = 2048;

/// A canvas pixel, y down.
struct TPoint {
    /// Its column and row.
    ///@{
    int X, Y;
    ///@}
};

/// Which point of a text's box lies at the point given to TextOut.
enum class THorizontalAnchor : std::uint8_t {
    Left,   ///< the box's left edge
    Centre, ///< the middle of its width
    Right,  ///< its right edge
};
/// The same up and down.
enum class TVerticalAnchor : std::uint8_t {
    Top,    ///< the box's top: the font's ascent above the baseline
    Middle, ///< halfway between top and bottom
    Bottom, ///< the box's bottom: the font's descent below the baseline
};
/// Which point of a text's box lies at the point given to TextOut: its left top by default.
struct TAnchor {
    THorizontalAnchor Horizontal = THorizontalAnchor::Left; ///< across
    TVerticalAnchor Vertical = TVerticalAnchor::Top;        ///< up and down
};

/// The box a text fills, in pixels: its advance width and ascent plus descent.
struct TTextSize {
    /// Its width and height.
    ///@{
    int Width = 0, Height = 0;
    ///@}
};

/// The box that TextOut fills for a text of Size placed at (X, Y) by Anchor: Right and Bottom
/// lie just outside it, as for FillRect; Centre and Middle round towards the top left. Edges
/// beyond int's range stop at its ends.
constexpr TRect TextBox(int X, int Y, TTextSize Size, TAnchor Anchor) {
    long long Left = X, Top = Y;
    if (Anchor.Horizontal == THorizontalAnchor::Centre) Left -= Size.Width / 2;
    if (Anchor.Horizontal == THorizontalAnchor::Right) Left -= Size.Width;
    if (Anchor.Vertical == TVerticalAnchor::Middle) Top -= Size.Height / 2;
    if (Anchor.Vertical == TVerticalAnchor::Bottom) Top -= Size.Height;
    const auto Fit = [](long long V) {
        return static_cast<int>(V < INT_MIN ? INT_MIN : V > INT_MAX ? INT_MAX : V);
    };
    return {Fit(Left), Fit(Top), Fit(Left + Size.Width), Fit(Top + Size.Height)};
}

/// A canvas that also writes text and fills polygons.
class WIREPLOT_KERNEL_EXPORT TFigureCanvas : public TCanvas {
public:
    /// Writes Text in Pen.Color, Size pixels to the em, its box (TextBox of TextExtent) placed
    /// at (X, Y) by Anchor. Nothing is inked outside that box. Bytes that are not UTF-8, and
    /// characters the output's font cannot show, come out as a replacement mark.
    virtual void TextOut(int X, int Y, std::string_view Text, TAnchor Anchor, int Size) = 0;
    /// The box that TextOut fills for Text at Size, in this canvas's own font; what the scenes
    /// lay labels out by. Zero for an empty text or a Size below 1.
    virtual TTextSize TextExtent(std::string_view Text, int Size) const = 0;
    /// Fills the polygon through Points (closed, nonzero winding) in Brush.Color, without an
    /// outline; fewer than three points fill nothing. The points are pixel corners, as
    /// FillRect's edges are: pixel (x, y) is filled when its centre (x + 1/2, y + 1/2) lies
    /// inside, and a centre on the boundary counts as inside when the inside lies to its
    /// left, as in Qt's aliased fill. So the polygon through a rectangle's corners fills exactly
    /// what FillRect fills, and polygons that share an edge never both fill a pixel along it.
    virtual void Polygon(std::span<const TPoint> Points) = 0;
    /// How many of this canvas's pixels a pixel of text on a screen takes: 1, but on a page
    /// drawn at a printer's resolution, where text keeps the size it has on a screen.
    virtual double TextScale() const { return 1.0; }
    /// The colour of the page under the picture, with which a figure clears a ground (behind a
    /// label, in the cells that hide lines): white, as here, or the page's own; none for a page
    /// left transparent that keeps no pixels, where nothing can be cleared.
    virtual std::optional<TColor> Paper() const { return clWhite; }
    /// Lines, rectangles and polygons drawn from now on have smoothed edges (On) or are drawn
    /// pixel for pixel (off, as at first). A canvas that keeps pixels draws them finer and mixes
    /// each pixel from what covers it; they are on its pixels by the time text is written over
    /// them or smoothing is turned off. A canvas that keeps no pixels of its own, as here,
    /// leaves smoothing to whatever renders it.
    virtual void SetAntialias(bool On) { (void)On; }
    /// What is drawn from now on until EndGroup is of the kind Name ("mesh", "fill", "axes",
    /// ...), for an output that keeps kinds apart, such as SVG's classes; groups do not nest,
    /// and a canvas that keeps no kinds, as here, ignores them.
    virtual void BeginGroup(std::string_view Name) { (void)Name; }
    /// Ends the group BeginGroup began.
    virtual void EndGroup() {}
    /// A canvas of this one's size, nothing drawn on it and its pen at (0, 0), on which part
    /// of a picture (lines, rectangles and polygons) can be drawn apart, on any thread, and
    /// then put onto this canvas by Merge as if drawn here at that moment. Null, as here, for
    /// a canvas that keeps no pixels of its own, such as a file's page.
    virtual std::unique_ptr<TFigureCanvas> NewLayer() const { return nullptr; }
    /// Puts onto this canvas what was drawn on Layer, which this canvas's NewLayer made; the
    /// pen is left where Layer's was. A canvas without layers has nothing to merge: it throws
    /// std::logic_error rather than lose what was drawn.
    virtual void Merge(TFigureCanvas& Layer) {
        (void)Layer;
        throw std::logic_error("this canvas has no layers to merge");
    }
};

} // namespace wireplot::kernel
