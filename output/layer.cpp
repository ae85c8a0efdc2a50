#include "wireplot/output/layer.h"

#include "wireplot/output/line_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace wireplot::output {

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
    if (!T) T = std::make_unique_for_overwrite<TTile>(); // only Drawn need be cleared
    return *T;
}

void TPixelLayer::PutSpan(int Y, int Left, int Right, kernel::TColor Color) {
    // A tile at a time: a fine layer's fills are long runs.
    while (Left < Right) {
        TTile& T = TileAt(Left, Y);
        const int End = std::min(Right, (Left | (TileSide - 1)) + 1);
        const std::size_t At =
            static_cast<std::size_t>((Y & (TileSide - 1)) << TileBits | (Left & (TileSide - 1)));
        const std::size_t Count = static_cast<std::size_t>(End - Left);
        std::fill_n(T.Colour.begin() + static_cast<std::ptrdiff_t>(At), Count, Color);
        std::fill_n(T.Drawn.begin() + static_cast<std::ptrdiff_t>(At), Count, true);
        Left = End;
    }
}

void TPixelLayer::MoveTo(int X, int Y) {
    PenX_ = X;
    PenY_ = Y;
}

void TPixelLayer::LineTo(int X, int Y) {
    Ask(Pen.Color);
    const kernel::TColor Color = Pen.Color;
    RasterizeWideLine(PenX_, PenY_, X, Y, Width_, Height_, LineWidth_,
                      [&](int x, int y) { Put(x, y, Color); });
    PenX_ = X;
    PenY_ = Y;
}

void TPixelLayer::FillRect(const kernel::TRect& R) {
    Ask(Brush.Color);
    const int Left = std::max(R.Left, 0), Top = std::max(R.Top, 0);
    const int Right = std::min(R.Right, Width_), Bottom = std::min(R.Bottom, Height_);
    for (int y = Top; y < Bottom; ++y)
        PutSpan(y, Left, Right, Brush.Color);
}

void TPixelLayer::TextOut(int, int, std::string_view, kernel::TAnchor, int) {
    throw std::logic_error("text cannot be drawn on a layer");
}

void TPixelLayer::Polygon(std::span<const kernel::TPoint> Points) {
    if (Points.size() < 3 || Width_ == 0 || Height_ == 0) return;
    Ask(Brush.Color);
    const kernel::TColor Color = Brush.Color;
    Fill_.Spans(Points, Width_, Height_,
                [&](int Y, int Left, int Right) { PutSpan(Y, Left, Right, Color); });
}

} // namespace wireplot::output

namespace wireplot::output {

void TPixelLayer::Clear() {
    for (std::unique_ptr<TTile>& T : Tiles_)
        T.reset();
    Asked_.clear();
}

void TPixelLayer::Merge(kernel::TFigureCanvas& Drawn) {
    auto& Layer = dynamic_cast<TPixelLayer&>(Drawn);
    if (!Layer.SizeOf(Width_, Height_)) throw std::invalid_argument("a layer of another size");
    for (const kernel::TColor Color : Layer.Asked())
        Ask(Color);
    // Tile by tile: one drawn only there is taken over whole.
    for (std::size_t t = 0; t < Tiles_.size(); ++t) {
        std::unique_ptr<TTile>& From = Layer.Tiles_[t];
        if (!From) continue;
        std::unique_ptr<TTile>& Into = Tiles_[t];
        if (!Into) {
            Into = std::move(From);
            continue;
        }
        for (std::size_t i = 0; i < std::size_t(TilePixels); ++i)
            if (From->Drawn[i]) {
                Into->Colour[i] = From->Colour[i];
                Into->Drawn[i] = true;
            }
    }
    Layer.Clear();
    PenX_ = Layer.PenX_;
    PenY_ = Layer.PenY_;
}

namespace {

constexpr long long Fine = TSmoothLayer::Factor;

// Beyond this a coordinate times Factor, and the steps of a line, no longer fit an int.
constexpr long long Reach = 1LL << 28;

long long Held(long long V) {
    return std::clamp(V, -Reach * Fine, Reach * Fine);
}

// The part of the segment from (X0, Y0) to (X1, Y1) within the rectangle Lo..Hi each way, cut
// in floating point: only for ends far beyond the picture, where a pixel's rounding is unseen.
bool CutTo(double& X0, double& Y0, double& X1, double& Y1, double Lo, double XHi, double YHi) {
    double T0 = 0.0, T1 = 1.0;
    const double Dx = X1 - X0, Dy = Y1 - Y0;
    const auto Edge = [&](double P, double Q) {
        if (P == 0.0) return Q >= 0.0;
        const double R = Q / P;
        if (P < 0.0) {
            if (R > T1) return false;
            T0 = std::max(T0, R);
        } else {
            if (R < T0) return false;
            T1 = std::min(T1, R);
        }
        return true;
    };
    if (!(Edge(-Dx, X0 - Lo) && Edge(Dx, XHi - X0) && Edge(-Dy, Y0 - Lo) && Edge(Dy, YHi - Y0)))
        return false;
    const double SX = X0, SY = Y0;
    X1 = SX + T1 * Dx, Y1 = SY + T1 * Dy;
    X0 = SX + T0 * Dx, Y0 = SY + T0 * Dy;
    return true;
}

} // namespace

TSmoothLayer::TSmoothLayer(int Width, int Height)
    : Width_(std::clamp(Width, 0, int(Reach))), Height_(std::clamp(Height, 0, int(Reach))),
      Fine_(Width_ * Factor, Height_ * Factor) {}

TSmoothLayer::~TSmoothLayer() = default;

void TSmoothLayer::MoveTo(int X, int Y) {
    PenX_ = X;
    PenY_ = Y;
}

void TSmoothLayer::LineTo(int X, int Y) {
    Fine_.Pen.Color = Pen.Color;
    FineLine(PenX_, PenY_, X, Y);
    PenX_ = X;
    PenY_ = Y;
}

void TSmoothLayer::FineLine(int X0, int Y0, int X1, int Y1) {
    Drawn_ = true;
    const auto Far = [](int V) { return V < -Reach || V > Reach; };
    if (Far(X0) || Far(Y0) || Far(X1) || Far(Y1)) {
        // Only the part near the picture matters; its ends then fit.
        double A = X0, B = Y0, C = X1, D = Y1;
        if (!CutTo(A, B, C, D, -2.0, Width_ + 2.0, Height_ + 2.0)) return;
        X0 = int(std::lround(A)), Y0 = int(std::lround(B));
        X1 = int(std::lround(C)), Y1 = int(std::lround(D));
    }
    // The fine pixels at the centres of the ends (the one right and below the centre where
    // Factor is even), the line Factor fine pixels across, reaching along its major axis to the
    // far edges of the ends' pixels: so that each end's pixel is covered whole, as an aliased
    // line covers it.
    constexpr int Before = (Factor - 1) / 2, After = Factor / 2;
    long long FX0 = X0 * Fine + Before, FY0 = Y0 * Fine + Before;
    long long FX1 = X1 * Fine + Before, FY1 = Y1 * Fine + Before;
    if (FX0 == FX1 && FY0 == FY1) {
        Fine_.Brush.Color = Pen.Color;
        const long long Across =
            LineWidth_ != 1.0 ? LinesAcross(LineWidth_ * Fine, 0, 0) : (Before + After + 1);
        const long long Lo = -(Across - 1) / 2, Hi = Lo + Across;
        Fine_.FillRect({int(FX0 + Lo), int(FY0 + Lo), int(FX0 + Hi), int(FY0 + Hi)});
        return;
    }
    const bool XMajor = std::llabs(FX1 - FX0) >= std::llabs(FY1 - FY0);
    long long& Start = XMajor ? FX0 : FY0;
    long long& End = XMajor ? FX1 : FY1;
    if (End > Start) {
        Start -= Before;
        End += After;
    } else {
        Start += After;
        End -= Before;
    }
    // A wider line: its fine pixels across as the raster counts them, centred the same way.
    int From = -Before, To = After;
    if (LineWidth_ != 1.0) {
        const int Across = LinesAcross(LineWidth_ * Fine, FX1 - FX0, FY1 - FY0);
        From = -(Across - 1) / 2;
        To = From + Across - 1;
    }
    for (int Off = From; Off <= To; ++Off) {
        const int Dx = XMajor ? 0 : Off, Dy = XMajor ? Off : 0;
        Fine_.MoveTo(int(FX0 + Dx), int(FY0 + Dy));
        Fine_.LineTo(int(FX1 + Dx), int(FY1 + Dy));
    }
}

void TSmoothLayer::FillRect(const kernel::TRect& R) {
    Drawn_ = true;
    Fine_.Brush.Color = Brush.Color;
    Fine_.FillRect({int(Held(R.Left * Fine)), int(Held(R.Top * Fine)), int(Held(R.Right * Fine)),
                    int(Held(R.Bottom * Fine))});
}

void TSmoothLayer::TextOut(int, int, std::string_view, kernel::TAnchor, int) {
    throw std::logic_error("text cannot be drawn on a layer");
}

void TSmoothLayer::Polygon(std::span<const kernel::TPoint> Points) {
    if (Points.size() < 3) return;
    Drawn_ = true;
    Fine_.Brush.Color = Brush.Color;
    // Outlines of cells hold a few points; a longer one is scaled in parts of that size.
    constexpr std::size_t Few = 64;
    if (Points.size() <= Few) {
        std::array<kernel::TPoint, Few> Scaled;
        for (std::size_t k = 0; k < Points.size(); ++k)
            Scaled[k] = {int(Held(Points[k].X * Fine)), int(Held(Points[k].Y * Fine))};
        Fine_.Polygon(std::span<const kernel::TPoint>(Scaled.data(), Points.size()));
        return;
    }
    std::vector<kernel::TPoint> Scaled(Points.size());
    for (std::size_t k = 0; k < Points.size(); ++k)
        Scaled[k] = {int(Held(Points[k].X * Fine)), int(Held(Points[k].Y * Fine))};
    Fine_.Polygon(Scaled);
}

std::unique_ptr<kernel::TFigureCanvas> TSmoothLayer::NewLayer() const {
    auto Layer = std::make_unique<TSmoothLayer>(Width_, Height_);
    Layer->SetPaper(Fine_.Paper().value_or(kernel::clWhite));
    Layer->SetLineWidth(LineWidth_);
    Layer->SetTextScale(TextScale());
    return Layer;
}

void TSmoothLayer::Merge(kernel::TFigureCanvas& Drawn) {
    auto& Layer = dynamic_cast<TSmoothLayer&>(Drawn);
    if (!Layer.SizeOf(Width_, Height_)) throw std::invalid_argument("a layer of another size");
    Fine_.Merge(Layer.Fine_);
    Drawn_ = Drawn_ || Layer.Drawn_;
    PenX_ = Layer.PenX_;
    PenY_ = Layer.PenY_;
}

} // namespace wireplot::output
