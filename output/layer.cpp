#include "wireplot/output/layer.h"

#include "wireplot/output/line_raster.h"

#include <algorithm>
#include <stdexcept>

namespace output {

TPixelLayer::TPixelLayer(int Width, int Height)
    : Width_(std::max(Width, 0)), Height_(std::max(Height, 0)),
      TilesAcross_((Width_ + TileSide - 1) / TileSide),
      Tiles_(static_cast<std::size_t>(TilesAcross_) *
             static_cast<std::size_t>((Height_ + TileSide - 1) / TileSide)) {}

TPixelLayer::~TPixelLayer() = default;

void TPixelLayer::Ask(kernel::TColor Color) {
    // Lines come in long runs of one colour.
    if (!Asked_.empty() && Asked_.back() == Color) return;
    // Past a palette's 256 colours, which colours come next no longer matters.
    if (Asked_.size() > 256) return;
    if (std::find(Asked_.begin(), Asked_.end(), Color) == Asked_.end()) Asked_.push_back(Color);
}

TPixelLayer::TTile& TPixelLayer::TileAt(int X, int Y) {
    std::unique_ptr<TTile>& T =
        Tiles_[static_cast<std::size_t>(Y >> TileBits) * static_cast<std::size_t>(TilesAcross_) +
               static_cast<std::size_t>(X >> TileBits)];
    if (!T) T = std::make_unique<TTile>();
    return *T;
}

void TPixelLayer::MoveTo(int X, int Y) {
    PenX_ = X;
    PenY_ = Y;
}

void TPixelLayer::LineTo(int X, int Y) {
    Ask(Pen.Color);
    const kernel::TColor Color = Pen.Color;
    RasterizeLine(PenX_, PenY_, X, Y, Width_, Height_, [&](int x, int y) { Put(x, y, Color); });
    PenX_ = X;
    PenY_ = Y;
}

void TPixelLayer::FillRect(const kernel::TRect& R) {
    Ask(Brush.Color);
    const int Left = std::max(R.Left, 0), Top = std::max(R.Top, 0);
    const int Right = std::min(R.Right, Width_), Bottom = std::min(R.Bottom, Height_);
    for (int y = Top; y < Bottom; ++y)
        for (int x = Left; x < Right; ++x)
            Put(x, y, Brush.Color);
}

void TPixelLayer::TextOut(int, int, std::string_view, kernel::TAnchor, int) {
    throw std::logic_error("text cannot be drawn on a layer");
}

void TPixelLayer::Polygon(std::span<const kernel::TPoint> Points) {
    if (Points.size() < 3 || Width_ == 0 || Height_ == 0) return;
    Ask(Brush.Color);
    const kernel::TColor Color = Brush.Color;
    Fill_.Spans(Points, Width_, Height_, [&](int Y, int Left, int Right) {
        for (int x = Left; x < Right; ++x)
            Put(x, Y, Color);
    });
}

} // namespace output
