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

private:
    static constexpr int TileBits = 6, TileSide = 1 << TileBits, TilePixels = TileSide * TileSide;
    struct TTile {
        std::array<kernel::TColor, TilePixels> Colour;
        std::array<bool, TilePixels> Drawn{};
    };
    void Ask(kernel::TColor Color);
    TTile& TileAt(int X, int Y);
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

} // namespace output
