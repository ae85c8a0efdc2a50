// What part of a picture drawn apart from its bitmap leaves behind: the pixels it drew, each
// with the last colour drawn there, to be put onto the bitmap later as if drawn there then. The
// views of a picture are drawn on layers of their own on threads of their own.
#pragma once

#include "wireplot/kernel/figure.h"
#include "wireplot/output/export.h"
#include "wireplot/output/raster.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace output {

/// A canvas of W x H pixels, none drawn yet, that draws lines, rectangles and polygons pixel
/// for pixel as TRasterCanvas does. It holds only the 64 x 64 tiles drawn in, so its memory
/// is of the order of the area drawn. Text needs the pixels beneath, which a layer does not
/// have: a layer's text is laid out and drawn on the bitmap once the layer is on it.
class WIREPLOT_OUTPUT_EXPORT TPixelLayer final : public kernel::TFigureCanvas {
public:
    TPixelLayer(int Width, int Height);
    ~TPixelLayer() override;

    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// Throws std::logic_error: see the class.
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override;
    /// Measures nothing: see the class.
    kernel::TTextSize TextExtent(std::string_view, int) const override { return {}; }
    void Polygon(std::span<const kernel::TPoint> Points) override;
    /// Puts Layer, a pixel layer of this size, over what is drawn here, as drawing it here
    /// would have; the pen is left where Layer's was.
    void Merge(kernel::TFigureCanvas& Layer) override;

    /// The colours that lines and fills asked for, each once, in the order first asked: the
    /// order in which a palette would have taken them in; only the first 257, which tell that
    /// a palette cannot hold them all.
    const std::vector<kernel::TColor>& Asked() const { return Asked_; }
    /// Whether this layer is of a W x H picture, and so may be merged onto one.
    bool SizeOf(int W, int H) const { return Width_ == W && Height_ == H; }
    /// Where the pen was left.
    kernel::TPoint PenAt() const { return {PenX_, PenY_}; }
    /// Calls Put(X, Y, Colour) once for every pixel drawn, with the last colour drawn there.
    template <class TPut> void ForEachPixel(TPut&& Put) const;
    /// Forgets every pixel drawn and every colour asked for; the pen stays.
    void Clear();

private:
    static constexpr int TileBits = 6, TileSide = 1 << TileBits, TilePixels = TileSide * TileSide;
    struct TTile {
        std::array<kernel::TColor, TilePixels> Colour;
        std::array<bool, TilePixels> Drawn{};
    };
    void Ask(kernel::TColor Color);
    TTile& TileAt(int X, int Y);
    /// Pixels Left to Right - 1 of row Y, all inside the layer.
    void PutSpan(int Y, int Left, int Right, kernel::TColor Color);
    void Put(int X, int Y, kernel::TColor Color) {
        TTile& T = TileAt(X, Y);
        const int At = (Y & (TileSide - 1)) << TileBits | (X & (TileSide - 1));
        T.Colour[static_cast<std::size_t>(At)] = Color;
        T.Drawn[static_cast<std::size_t>(At)] = true;
    }

    int Width_, Height_, TilesAcross_;
    std::vector<std::unique_ptr<TTile>> Tiles_;
    std::vector<kernel::TColor> Asked_;
    int PenX_ = 0, PenY_ = 0;
    TPolygonFill Fill_;
};

template <class TPut> void TPixelLayer::ForEachPixel(TPut&& Put) const {
    for (std::size_t t = 0; t < Tiles_.size(); ++t) {
        const TTile* T = Tiles_[t].get();
        if (!T) continue;
        const int Left = static_cast<int>(t % static_cast<std::size_t>(TilesAcross_)) * TileSide;
        const int Top = static_cast<int>(t / static_cast<std::size_t>(TilesAcross_)) * TileSide;
        for (int i = 0; i < TilePixels; ++i)
            if (T->Drawn[static_cast<std::size_t>(i)])
                Put(Left + (i & (TileSide - 1)), Top + (i >> TileBits),
                    T->Colour[static_cast<std::size_t>(i)]);
    }
}

/// A canvas of W x H pixels that draws lines, rectangles and polygons with smoothed edges: on a
/// TPixelLayer Factor times as fine each way, lines Factor fine pixels wide, so that each pixel
/// of the picture is later mixed from the Factor² fine pixels that cover it. Polygons keep the
/// pixel-centre rule on the fine pixels, so cells that share an edge leave no seam between them.
/// Like a layer it draws no text; its owner settles it onto the picture before text.
class WIREPLOT_OUTPUT_EXPORT TSmoothLayer final : public kernel::TFigureCanvas {
public:
    static constexpr int Factor = 3;

    TSmoothLayer(int Width, int Height);
    ~TSmoothLayer() override;

    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// Throws std::logic_error, as a layer does.
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override;
    kernel::TTextSize TextExtent(std::string_view, int) const override { return {}; }
    void Polygon(std::span<const kernel::TPoint> Points) override;
    /// A smooth layer of this one's size, for drawing apart on another thread.
    std::unique_ptr<kernel::TFigureCanvas> NewLayer() const override;
    /// Puts Layer, a smooth layer of this size, over what is drawn here.
    void Merge(kernel::TFigureCanvas& Layer) override;
    void SetAntialias(bool) override {}

    bool SizeOf(int W, int H) const { return Width_ == W && Height_ == H; }
    kernel::TPoint PenAt() const { return {PenX_, PenY_}; }
    /// Puts what was drawn onto a W x H picture, whose pixel (X, Y) Get(X, Y) reads and
    /// Set(X, Y, Colour) writes: each pixel drawn on becomes the mean of its fine pixels, those
    /// not drawn on taking the colour it had. Then forgets it, ready to draw afresh.
    template <class TGet, class TSet> void Settle(TGet&& Get, TSet&& Set);

private:
    // A fine line, Factor fine pixels across, through the centres of pixels (X0, Y0), (X1, Y1).
    void FineLine(int X0, int Y0, int X1, int Y1);

    int Width_, Height_;
    int PenX_ = 0, PenY_ = 0;
    TPixelLayer Fine_;
    bool Drawn_ = false;
    struct TSum {
        std::uint16_t R = 0, G = 0, B = 0, Count = 0;
    };
    std::vector<TSum> Sums_;             // one a pixel of the picture, kept between settlings
    std::vector<std::uint32_t> Touched_; // the pixels whose sums are not zero
};

template <class TGet, class TSet> void TSmoothLayer::Settle(TGet&& Get, TSet&& Set) {
    if (!Drawn_) return;
    Drawn_ = false;
    if (Sums_.empty())
        Sums_.resize(static_cast<std::size_t>(Width_) * static_cast<std::size_t>(Height_));
    Fine_.ForEachPixel([&](int X, int Y, kernel::TColor Colour) {
        const std::uint32_t At =
            static_cast<std::uint32_t>(Y / Factor) * static_cast<std::uint32_t>(Width_) +
            static_cast<std::uint32_t>(X / Factor);
        TSum& S = Sums_[At];
        if (S.Count == 0) Touched_.push_back(At);
        S.R = static_cast<std::uint16_t>(S.R + (Colour & 0xFF));
        S.G = static_cast<std::uint16_t>(S.G + (Colour >> 8 & 0xFF));
        S.B = static_cast<std::uint16_t>(S.B + (Colour >> 16 & 0xFF));
        ++S.Count;
    });
    constexpr unsigned Parts = Factor * Factor;
    for (const std::uint32_t At : Touched_) {
        TSum& S = Sums_[At];
        const int X = static_cast<int>(At % static_cast<std::uint32_t>(Width_));
        const int Y = static_cast<int>(At / static_cast<std::uint32_t>(Width_));
        kernel::TColor Mixed;
        if (S.Count == Parts) {
            Mixed = (S.R + Parts / 2) / Parts | (S.G + Parts / 2) / Parts << 8 |
                    (S.B + Parts / 2) / Parts << 16;
        } else {
            const kernel::TColor Under = Get(X, Y);
            const unsigned Rest = Parts - S.Count;
            Mixed = (S.R + Rest * (Under & 0xFF) + Parts / 2) / Parts |
                    (S.G + Rest * (Under >> 8 & 0xFF) + Parts / 2) / Parts << 8 |
                    (S.B + Rest * (Under >> 16 & 0xFF) + Parts / 2) / Parts << 16;
        }
        Set(X, Y, Mixed);
        S = {};
    }
    Touched_.clear();
    Fine_.Clear();
}

} // namespace output
