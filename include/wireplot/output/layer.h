// What part of a picture drawn apart from its bitmap leaves behind: the pixels it drew, each
// with the last colour drawn there, to be put onto the bitmap later as if drawn there then. The
// views of a picture are drawn on layers of their own on threads of their own.
#pragma once

#include "wireplot/kernel/figure.h"
#include "wireplot/output/export.h"
#include "wireplot/output/raster.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace wireplot::output {

/// A canvas of W x H pixels, none drawn yet, that draws lines, rectangles and polygons pixel
/// for pixel as TRasterCanvas does. It holds only the 64 x 64 tiles drawn in, so its memory
/// is of the order of the area drawn. Text needs the pixels beneath, which a layer does not
/// have: a layer's text is laid out and drawn on the bitmap once the layer is on it.
class WIREPLOT_OUTPUT_EXPORT TPixelLayer final : public kernel::TFigureCanvas {
public:
    /// A layer of a Width x Height picture, nothing drawn.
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
    /// Fills as TRasterCanvas does.
    void Polygon(std::span<const kernel::TPoint> Points) override;
    /// Puts Layer, a pixel layer of this size, over what is drawn here, as drawing it here
    /// would have; the pen is left where Layer's was, and Layer is left empty.
    void Merge(kernel::TFigureCanvas& Layer) override;

    /// The colours that lines and fills asked for, each once, in the order first asked: the
    /// order in which a palette would have taken them in; only the first 257, which tell that
    /// a palette cannot hold them all.
    const std::vector<kernel::TColor>& Asked() const { return Asked_; }
    /// Whether this layer is of a W x H picture, and so may be merged onto one.
    bool SizeOf(int W, int H) const { return Width_ == W && Height_ == H; }
    /// Where the pen was left.
    kernel::TPoint PenAt() const { return {PenX_, PenY_}; }
    /// The layer's tiles are TileSide = 2^TileBits pixels a side, TilePixels in all.
    ///@{
    static constexpr int TileBits = 6, TileSide = 1 << TileBits, TilePixels = TileSide * TileSide;
    ///@}
    /// Calls Put(X, Y, Colour) once for every pixel drawn, with the last colour drawn there:
    /// the rows of tiles from the top, so that each row Y comes before any below Y + TileSide.
    template <class TPut> void ForEachPixel(TPut&& Put) const;
    /// Forgets every pixel drawn and every colour asked for; the pen stays.
    void Clear();
    /// The page of the picture this layer goes onto: white unless set.
    std::optional<kernel::TColor> Paper() const override { return Paper_; }
    /// Sets what Paper answers.
    void SetPaper(kernel::TColor Colour) { Paper_ = Colour; }
    /// Lines drawn from now on are Pixels across, as TRasterCanvas::SetLineWidth draws them.
    void SetLineWidth(double Pixels) { LineWidth_ = Pixels; }
    /// The picture's TextScale, which what is drawn on a layer measures by as on the picture.
    double TextScale() const override { return TextScale_; }
    /// Sets what TextScale answers.
    void SetTextScale(double Scale) { TextScale_ = Scale; }

private:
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
    double LineWidth_ = 1.0;
    double TextScale_ = 1.0;
    TPolygonFill Fill_;
    kernel::TColor Paper_ = kernel::clWhite;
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
    /// How many times finer each way its pixels are than the picture's.
    static constexpr int Factor = 3;
    /// The most pixels a smoothed picture has: beyond, nine fine pixels each would take more
    /// memory than the picture is worth, and its pixels are small enough to go unsmoothed.
    static constexpr long long MaxPixels = 4096LL * 4096;
    /// Whether a Width x Height picture is small enough to be smoothed (MaxPixels).
    static bool Fits(int Width, int Height) {
        return static_cast<long long>(Width) * Height <= MaxPixels;
    }

    /// A smooth layer of a Width x Height picture, nothing drawn.
    TSmoothLayer(int Width, int Height);
    ~TSmoothLayer() override;

    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override;
    void LineTo(int X, int Y) override;
    void FillRect(const kernel::TRect& R) override;
    /// Throws std::logic_error, as a layer does.
    void TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) override;
    kernel::TTextSize TextExtent(std::string_view, int) const override { return {}; }
    /// Fills on the fine pixels by the pixel-centre rule.
    void Polygon(std::span<const kernel::TPoint> Points) override;
    /// A smooth layer of this one's size, for drawing apart on another thread.
    std::unique_ptr<kernel::TFigureCanvas> NewLayer() const override;
    /// Puts Layer, a smooth layer of this size, over what is drawn here; Layer is left empty.
    void Merge(kernel::TFigureCanvas& Layer) override;
    void SetAntialias(bool) override {}
    /// The page of the picture this layer goes onto: white unless set.
    std::optional<kernel::TColor> Paper() const override { return Fine_.Paper(); }
    /// Sets what Paper answers.
    void SetPaper(kernel::TColor Colour) { Fine_.SetPaper(Colour); }

    /// Whether this layer is of a W x H picture, and so may be merged onto one.
    bool SizeOf(int W, int H) const { return Width_ == W && Height_ == H; }
    /// Where the pen was left, in the picture's pixels.
    kernel::TPoint PenAt() const { return {PenX_, PenY_}; }
    /// Whether anything was drawn since the last settling.
    bool Pending() const { return Drawn_; }
    /// Puts what was drawn onto a W x H picture, whose pixel (X, Y) Get(X, Y) reads and
    /// Set(X, Y, Colour) writes: each pixel drawn on becomes the mean of its fine pixels, those
    /// not drawn on taking the colour it had. Then forgets it, ready to draw afresh.
    template <class TGet, class TSet> void Settle(TGet&& Get, TSet&& Set) {
        if (!Drawn_) return;
        Mix(Get, Set);
        Drawn_ = false;
        Fine_.Clear();
    }
    /// What Settle would put onto the picture, through Get and Set, keeping what was drawn:
    /// to show a drawing under way without mixing any pixel twice.
    template <class TGet, class TSet> void Mix(TGet&& Get, TSet&& Set) const;
    /// Lines drawn from now on are Pixels across (Factor times that in fine pixels); at 1, as
    /// at first, Factor fine pixels whatever their slope.
    void SetLineWidth(double Pixels) { LineWidth_ = Pixels; }
    /// The picture's TextScale, which what is drawn on a layer measures by as on the picture.
    double TextScale() const override { return Fine_.TextScale(); }
    /// Sets what TextScale answers.
    void SetTextScale(double Scale) { Fine_.SetTextScale(Scale); }

private:
    // A fine line, Factor fine pixels across (or LineWidth_ pixels), through the centres of pixels
    // (X0, Y0), (X1, Y1).
    void FineLine(int X0, int Y0, int X1, int Y1);

    int Width_, Height_;
    int PenX_ = 0, PenY_ = 0;
    double LineWidth_ = 1.0;
    TPixelLayer Fine_;
    bool Drawn_ = false;
    struct TSum {
        std::uint16_t R = 0, G = 0, B = 0, Count = 0;
    };
    // The sums of the picture's rows that one row of the fine layer's tiles reaches are kept
    // while it is mixed: row Y at Y % BandRows.
    static constexpr int BandRows = TPixelLayer::TileSide / Factor + 2;
};

template <class TGet, class TSet> void TSmoothLayer::Mix(TGet&& Get, TSet&& Set) const {
    const std::size_t Across = static_cast<std::size_t>(Width_);
    std::vector<TSum> Band(Across * BandRows);
    constexpr unsigned Parts = Factor * Factor;
    // Puts rows From to To - 1 of the band onto the picture and clears them.
    const auto Flush = [&](int From, int To) {
        for (int Y = From; Y < To; ++Y) {
            TSum* Row = Band.data() + static_cast<std::size_t>(Y % BandRows) * Across;
            for (int X = 0; X < Width_; ++X) {
                TSum& S = Row[X];
                if (S.Count == 0) continue;
                const kernel::TColor Under = S.Count == Parts ? 0 : Get(X, Y);
                const unsigned Rest = Parts - S.Count;
                const auto Mix = [&](unsigned Sum, int Shift) {
                    return (Sum + Rest * (Under >> Shift & 0xFF) + Parts / 2) / Parts << Shift;
                };
                Set(X, Y, Mix(S.R, 0) | Mix(S.G, 8) | Mix(S.B, 16));
                S = {};
            }
        }
    };
    // The fine layer gives its rows of tiles in turn; a row of the picture is whole once the
    // next row of tiles begins below it.
    int TileRow = -1, BandFrom = 0, BandTo = 0;
    Fine_.ForEachPixel([&](int X, int Y, kernel::TColor Colour) {
        const int Row = Y / TPixelLayer::TileSide;
        if (Row != TileRow) {
            const int Start = Row * TPixelLayer::TileSide / Factor;
            Flush(BandFrom, std::min(BandTo, Start));
            BandFrom = Start;
            BandTo = ((Row + 1) * TPixelLayer::TileSide - 1) / Factor + 1;
            TileRow = Row;
        }
        TSum& S = Band[static_cast<std::size_t>(Y / Factor % BandRows) * Across +
                       static_cast<std::size_t>(X / Factor)];
        S.R = static_cast<std::uint16_t>(S.R + (Colour & 0xFF));
        S.G = static_cast<std::uint16_t>(S.G + (Colour >> 8 & 0xFF));
        S.B = static_cast<std::uint16_t>(S.B + (Colour >> 16 & 0xFF));
        ++S.Count;
    });
    Flush(BandFrom, std::min(BandTo, Height_));
}

} // namespace wireplot::output
