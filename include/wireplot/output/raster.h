// A picture of W x H pixels, white or of a paper of its own, drawn like the window's bitmap:
// 1-pixel lines (or wider, as asked) with both ends drawn, FillRect without its right and bottom
// edges; and text and filled polygons.
//
// The pixels are held as indices into a palette while the picture has at most 256 colours,
// which keeps PNG files small; the 257th colour turns them into colours of their own.
#pragma once

#include "wireplot/kernel/figure.h"
#include "wireplot/output/export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wireplot::output {

class TFont;
class TSmoothLayer;

/// The pixels a polygon fills by the rule of kernel::TFigureCanvas::Polygon, found row by row
/// in exact integer arithmetic for any int coordinates; shared by every bitmap canvas so that
/// they fill alike. Keeps its working lists, so that a fill allocates nothing once they have
/// grown.
class WIREPLOT_OUTPUT_EXPORT TPolygonFill {
public:
    /// Calls Span for each run of pixels Left to Right - 1 of row Y that the polygon through
    /// Points fills inside a Width x Height picture, top row first.
    void Spans(std::span<const kernel::TPoint> Points, int Width, int Height,
               const std::function<void(int Y, int Left, int Right)>& Span);

private:
    struct TEdge {
        long long XA, YA, XB, YB; // downwards: YA < YB
        int Winding;              // +1 where the polygon runs down, -1 up
    };
    struct TCrossing {
        long long X; // the first pixel whose centre lies right of the edge
        int Winding;
    };
    std::vector<TEdge> Edges_;
    std::vector<std::size_t> Active_;
    std::vector<TCrossing> Crossings_;
};

/// A canvas of pixels in memory, a palette picture while it has at most 256 colours; what a PNG
/// is written from.
class WIREPLOT_OUTPUT_EXPORT TRasterCanvas : public kernel::TFigureCanvas {
public:
    /// A picture cleared to Paper. Throws std::bad_alloc when it does not fit in memory.
    TRasterCanvas(int Width, int Height, kernel::TColor Paper = kernel::clWhite);
    ~TRasterCanvas() override;
    /// Takes the other's pixels, leaving it empty.
    ///@{
    TRasterCanvas(TRasterCanvas&&) noexcept;
    TRasterCanvas& operator=(TRasterCanvas&&) noexcept;
    ///@}

    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// Glyphs of DejaVu Sans through FreeType (output/font.h), antialiased in 16 steps of
    /// coverage over the pixels beneath; ink outside the box is cut off. Throws EOutput when
    /// the font cannot be read.
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override;
    /// The box of the glyphs' advances and ink, the face's ascent plus descent high.
    kernel::TTextSize TextExtent(std::string_view Text, int Size) const override;
    /// A scanline fill (TPolygonFill) with the pixel-centre rule of
    /// kernel::TFigureCanvas::Polygon.
    void Polygon(std::span<const kernel::TPoint> Points) override;
    /// The colour the picture was cleared to.
    std::optional<kernel::TColor> Paper() const override { return Palette_.front(); }
    /// A TPixelLayer of this picture's size and paper.
    std::unique_ptr<kernel::TFigureCanvas> NewLayer() const override;
    /// Takes the layer's colours into the palette in the order they were asked for, then its
    /// pixels: the same pixels and palette as drawing here would have given.
    void Merge(kernel::TFigureCanvas& Layer) override;
    /// Smoothed, lines, rectangles and polygons are drawn on a TSmoothLayer (and layers are
    /// smooth layers), put onto the pixels before text and when smoothing is turned off: only
    /// then do Pixels(), Colours() and Pixel() show them. Their shades soon pass a palette.
    /// A picture over TSmoothLayer::MaxPixels stays unsmoothed.
    void SetAntialias(bool On) override;
    /// Lines drawn from now on are Pixels across (RasterizeWideLine); 1, as at first, draws
    /// them pixel for pixel as the window's bitmap does.
    void SetLineWidth(double Pixels);
    /// The width of lines drawn from now on, in pixels.
    double LineWidth() const { return LineWidth_; }
    /// What TextScale answers: 1 at first; a picture in print units at a resolution of N pixels
    /// an inch answers N / 96, so that the scenes size what they measure in a screen's pixels
    /// (lines' spacing, fills' cells, the smallest text) as on paper.
    void SetTextScale(double Scale);
    double TextScale() const override { return TextScale_; }

    int Width() const { return Width_; }   ///< in pixels
    int Height() const { return Height_; } ///< in pixels
    /// True while the pixels are palette indices (at most 256 colours so far).
    bool Indexed() const { return Indexed_; }
    /// Palette indices, row by row from the top, Width() a row; empty once not Indexed().
    const std::vector<std::uint8_t>& Pixels() const { return Pixels_; }
    /// The colours the indices name; entry 0 is the paper. Kept, though unused, once not Indexed().
    const std::vector<kernel::TColor>& Palette() const { return Palette_; }
    /// The pixels' colours row by row once not Indexed(); empty before.
    const std::vector<kernel::TColor>& Colours() const { return Colours_; }
    /// The colour of a pixel inside the picture.
    kernel::TColor Pixel(int X, int Y) const {
        const std::size_t At = static_cast<std::size_t>(Y) * Width_ + X;
        return Indexed_ ? Palette_[Pixels_[At]] : Colours_[At];
    }

private:
    /// The palette index of Color, added when new; past 256 colours, the pixels become
    /// colours and the result means nothing.
    std::uint8_t Index(kernel::TColor Color);
    void Unindex();
    template <class TPixel> void Line(long long X0, long long Y0, TPixel* Pixels, TPixel Value);
    /// Fills pixels Left to Right - 1 of row Y, all inside the picture.
    void Span(int Y, int Left, int Right, kernel::TColor Color);
    void Blend(int X, int Y, kernel::TColor Color, int Weight);
    TFont& Font() const;

    int Width_, Height_;
    bool Indexed_ = true;
    std::vector<std::uint8_t> Pixels_;
    std::vector<kernel::TColor> Palette_{kernel::clWhite};
    std::vector<kernel::TColor> Colours_;
    std::uint8_t LastIndex_ = 0; // of the colour last asked for
    int PenX_ = 0, PenY_ = 0;
    double LineWidth_ = 1.0;
    double TextScale_ = 1.0;

    /// Puts what the smooth layer holds onto the pixels.
    void Settle();

    TPolygonFill Fill_;
    mutable std::unique_ptr<TFont> Font_;  // read on the first text
    std::unique_ptr<TSmoothLayer> Smooth_; // while smoothing
};

} // namespace wireplot::output
