/*
 * Draws lines, rectangles, polygons and text into a pixel buffer that starts as palette indices
 * and turns into full colours when a 257th colour is asked for. Drawing goes through Index, which
 * may make that change in the middle of an operation, so the code looks at Indexed_ again after
 * calling it. With antialiasing on, shapes go to a smooth layer instead, and Settle brings them
 * into the pixels before text is drawn or the layer is dropped. Separate layers can be drawn apart
 * through NewLayer and put back with Merge. TPolygonFill turns polygons into horizontal spans for
 * the canvas to fill.
 */
#include "wireplot/output/raster.h"

#include "wireplot/output/layer.h"
#include "wireplot/output/line_raster.h"

#include "output/font.h"

#include <algorithm>
#include <stdexcept>

namespace wireplot::output {

// Negative sizes become 0. Paper is palette entry 0, so the zeroed indices already show blank
// paper. The sizes are widened before the product, which could overflow an int.
TRasterCanvas::TRasterCanvas(int Width, int Height, kernel::TColor Paper)
    : Width_(std::max(Width, 0)), Height_(std::max(Height, 0)),
      Pixels_(static_cast<std::size_t>(Width_) * static_cast<std::size_t>(Height_), 0),
      Palette_{Paper} {}

// Defined here, where layer.h and font.h are included, because destroying a unique_ptr needs its
// type complete.
TRasterCanvas::~TRasterCanvas() = default;
TRasterCanvas::TRasterCanvas(TRasterCanvas&&) noexcept = default;
TRasterCanvas& TRasterCanvas::operator=(TRasterCanvas&&) noexcept = default;

void TRasterCanvas::MoveTo(int X, int Y) {
    PenX_ = X;
    PenY_ = Y;
    if (Smooth_) Smooth_->MoveTo(X, Y);
}

// Where the layer does not fit the size, the request is passed over and drawing stays unsmoothed.
// A new layer takes over the paper, widths, scale and pen position set so far.
void TRasterCanvas::SetAntialias(bool On) {
    if (On && !Smooth_ && TSmoothLayer::Fits(Width_, Height_)) {
        Smooth_ = std::make_unique<TSmoothLayer>(Width_, Height_);
        Smooth_->SetPaper(Palette_.front());
        Smooth_->SetLineWidth(LineWidth_);
        Smooth_->SetTextScale(TextScale_);
        Smooth_->MoveTo(PenX_, PenY_);
    } else if (!On && Smooth_) {
        // Must come before the reset, or what the layer holds would be lost.
        Settle();
        Smooth_.reset();
    }
}

void TRasterCanvas::SetTextScale(double Scale) {
    TextScale_ = Scale;
    if (Smooth_) Smooth_->SetTextScale(Scale);
}

void TRasterCanvas::SetLineWidth(double Pixels) {
    LineWidth_ = Pixels;
    if (Smooth_) Smooth_->SetLineWidth(Pixels);
}

// Needs Smooth_ to be set. The layer reads the pixels beneath and writes results one pixel at a
// time; Span tests Indexed_ on each call, so the picture may turn to full colours halfway.
void TRasterCanvas::Settle() {
    Smooth_->Settle([&](int X, int Y) { return Pixel(X, Y); },
                    [&](int X, int Y, kernel::TColor Colour) { Span(Y, X, X + 1, Colour); });
}

// Call only while Indexed_ holds: with a full palette, a second Unindex would resize Colours_ to
// nothing. The 0 returned after Unindex is no real index, so callers test Indexed_ again before
// using the result.
std::uint8_t TRasterCanvas::Index(kernel::TColor Color) {
    // Lines come in long runs of one colour.
    if (Palette_[LastIndex_] == Color) return LastIndex_;
    const auto Found = std::find(Palette_.begin(), Palette_.end(), Color);
    if (Found != Palette_.end())
        return LastIndex_ = static_cast<std::uint8_t>(Found - Palette_.begin());
    if (Palette_.size() == 256) {
        Unindex();
        return 0;
    }
    Palette_.push_back(Color);
    return LastIndex_ = static_cast<std::uint8_t>(Palette_.size() - 1);
}

void TRasterCanvas::Unindex() {
    // Done before the indices are given up: if this allocation throws, the picture is still whole
    // and indexed. The palette is kept, as its first entry still tells the paper colour.
    Colours_.resize(Pixels_.size());
    std::transform(Pixels_.begin(), Pixels_.end(), Colours_.begin(),
                   [&](std::uint8_t I) { return Palette_[I]; });
    Pixels_.clear();
    Pixels_.shrink_to_fit();
    Indexed_ = false;
}

void TRasterCanvas::LineTo(int X, int Y) {
    // Line takes its end point from PenX_ and PenY_, so the start is saved before they move. They
    // move in smooth mode too, which keeps them right for when the layer goes.
    const int X0 = PenX_, Y0 = PenY_;
    PenX_ = X;
    PenY_ = Y;
    if (Smooth_) {
        Smooth_->Pen = Pen;
        return Smooth_->LineTo(X, Y);
    }
    if (Indexed_) {
        const std::uint8_t Colour = Index(Pen.Color);
        // Index may just have turned the picture to full colours; then Pixels_ is empty and the
        // line is drawn below into Colours_.
        if (Indexed_) return Line(X0, Y0, Pixels_.data(), Colour);
    }
    Line(X0, Y0, Colours_.data(), Pen.Color);
}

// One body for both buffers: TPixel is a palette index or a full colour. The write has no bounds
// check of its own and relies on RasterizeWideLine, given the picture's size, to pass only pixels
// inside it.
template <class TPixel>
void TRasterCanvas::Line(long long X0, long long Y0, TPixel* Pixels, TPixel Colour) {
    const std::size_t Stride = static_cast<std::size_t>(Width_);
    RasterizeWideLine(
        static_cast<int>(X0), static_cast<int>(Y0), PenX_, PenY_, Width_, Height_, LineWidth_,
        [&](int x, int y) {
            Pixels[static_cast<std::size_t>(y) * Stride + static_cast<std::size_t>(x)] = Colour;
        });
}

// Fills columns Left up to but not including Right. Nothing is clipped: callers make sure that the
// row and both ends lie within the picture.
void TRasterCanvas::Span(int Y, int Left, int Right, kernel::TColor Color) {
    const std::size_t Row = static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width_);
    if (Indexed_) {
        const std::uint8_t Colour = Index(Color);
        if (Indexed_) {
            std::fill(Pixels_.begin() + Row + Left, Pixels_.begin() + Row + Right, Colour);
            return;
        }
    }
    std::fill(Colours_.begin() + Row + Left, Colours_.begin() + Row + Right, Color);
}

void TRasterCanvas::FillRect(const kernel::TRect& R) {
    if (Smooth_) {
        Smooth_->Brush = Brush;
        return Smooth_->FillRect(R);
    }
    const int Left = std::max(R.Left, 0), Top = std::max(R.Top, 0);
    const int Right = std::min(R.Right, Width_), Bottom = std::min(R.Bottom, Height_);
    // The colour joins the palette even when nothing is filled, as it always has.
    if (Indexed_) Index(Brush.Color);
    // Span does not check for reversed ends, so an empty width stops here; an empty height simply
    // runs no loop. A rectangle from (-5, 2) to (3, 4) fills columns 0 to 2 of rows 2 and 3.
    if (Right <= Left) return;
    for (int y = Top; y < Bottom; ++y)
        Span(y, Left, Right, Brush.Color);
}

namespace {

// floor(N / D) for D > 0; division truncates towards zero.
template <class TInt> long long FloorDiv(TInt N, TInt D) {
    TInt Q = N / D;
    // -7 / 2 truncates to -3 with remainder -1, so the floor is -4. Crossings left of the picture
    // need this.
    if (N % D < 0) --Q;
    return static_cast<long long>(Q);
}

// The first pixel whose centre lies right of where the edge crosses the centre line of row Y:
// floor(x + 1/2) with x = XA + (Y + 1/2 - YA) (XB - XA) / (YB - YA), in integers as
// floor(((2 XA + 1)(YB - YA) + (2 Y + 1 - 2 YA)(XB - XA)) / (2 (YB - YA))).
template <class TInt>
long long Crossing(long long XA, long long YA, long long XB, long long YB, long long Y) {
    // YB must be greater than YA. For an edge from (0, 0) to (4, 2), row 0 gives 6 / 4 = 1 and row
    // 1 gives 14 / 4 = 3.
    const TInt N = TInt(2 * XA + 1) * TInt(YB - YA) + TInt(2 * Y + 1 - 2 * YA) * TInt(XB - XA);
    return FloorDiv<TInt>(N, TInt(2) * TInt(YB - YA));
}

} // namespace

// Scans the rows from top to bottom with a list of the edges crossing each, by the nonzero winding
// rule. Spans come clipped to the picture and do not overlap, so no pixel is reported twice. The
// working vectors are members reused between calls, so Span must not call back into the same
// object.
void TPolygonFill::Spans(std::span<const kernel::TPoint> Points, int Width, int Height,
                         const std::function<void(int Y, int Left, int Right)>& Span) {
    if (Points.size() < 3 || Width <= 0 || Height <= 0) return;
    // Edges that cross a row's centre line: horizontal ones never do.
    Edges_.clear();
    // Start values reversed on purpose: if every edge is horizontal, Top stays at or above Bottom
    // and the function returns before the scan.
    long long Top = Height, Bottom = 0;
    bool Narrow = true;
    for (std::size_t i = 0; i < Points.size(); ++i) {
        const kernel::TPoint A = Points[i], B = Points[(i + 1) % Points.size()];
        // Below 2^28 the products of Crossing fit in 64 bits.
        constexpr long long Small = 1LL << 28;
        Narrow = Narrow && std::llabs(A.X) < Small && std::llabs(A.Y) < Small;
        if (A.Y == B.Y) continue;
        const bool Down = A.Y < B.Y;
        // Edges are stored from upper to lower end, as Crossing needs; the original direction
        // survives only in the winding, 1 for down and -1 for up.
        const kernel::TPoint U = Down ? A : B, L = Down ? B : A;
        Edges_.push_back({U.X, U.Y, L.X, L.Y, Down ? 1 : -1});
        Top = std::min<long long>(Top, U.Y);
        Bottom = std::max<long long>(Bottom, L.Y);
    }
    // Rows y whose centre y + 1/2 lies within [YA, YB) of some edge, inside the picture.
    Top = std::max(Top, 0LL);
    Bottom = std::min(Bottom, static_cast<long long>(Height));
    if (Top >= Bottom) return;
    std::sort(Edges_.begin(), Edges_.end(),
              [](const TEdge& A, const TEdge& B) { return A.YA < B.YA; });
    Active_.clear();
    std::size_t Next = 0;
    for (long long y = Top; y < Bottom; ++y) {
        // Adding comes before removing: at the first row this takes in edges that start above the
        // picture, and those that also end above it are dropped again at once. An edge leaves at
        // the row where the next one starts, so a shared corner counts once.
        while (Next < Edges_.size() && Edges_[Next].YA <= y)
            Active_.push_back(Next++);
        std::erase_if(Active_, [&](std::size_t E) { return Edges_[E].YB <= y; });
        Crossings_.clear();
        for (const std::size_t E : Active_) {
            const TEdge& Edge = Edges_[E];
            const long long X = Narrow ? Crossing<long long>(Edge.XA, Edge.YA, Edge.XB, Edge.YB, y)
                                       : Crossing<__int128>(Edge.XA, Edge.YA, Edge.XB, Edge.YB, y);
            Crossings_.push_back({X, Edge.Winding});
        }
        std::sort(Crossings_.begin(), Crossings_.end(),
                  [](const TCrossing& A, const TCrossing& B) { return A.X < B.X; });
        // Pixels from where the winding leaves 0 up to where it returns to it.
        int Winding = 0;
        long long From = 0;
        for (const TCrossing& C : Crossings_) {
            // With windings 1, 1, -1, -1 at 2, 4, 6 and 9, the sum returns to 0 only at 9, giving
            // one span from 2 to 9. The outline is closed, so the sum ends at 0 in every row.
            if (Winding == 0) From = C.X;
            Winding += C.Winding;
            if (Winding != 0) continue;
            // Clipping in 64 bits first brings far-off crossings into the range of the int casts.
            const long long Left = std::max(From, 0LL);
            const long long Right = std::min(C.X, static_cast<long long>(Width));
            if (Left < Right)
                Span(static_cast<int>(y), static_cast<int>(Left), static_cast<int>(Right));
        }
    }
}

void TRasterCanvas::Polygon(std::span<const kernel::TPoint> Points) {
    if (Smooth_) {
        Smooth_->Brush = Brush;
        return Smooth_->Polygon(Points);
    }
    if (Points.size() < 3 || Width_ == 0 || Height_ == 0) return;
    if (Indexed_) Index(Brush.Color);
    const kernel::TColor Color = Brush.Color;
    Fill_.Spans(Points, Width_, Height_,
                [&](int Y, int Left, int Right) { Span(Y, Left, Right, Color); });
}

// The layer starts with this canvas's paper, line width and text scale, but not its pen position.
// It is meant to come back through Merge on a canvas in the same mode.
std::unique_ptr<kernel::TFigureCanvas> TRasterCanvas::NewLayer() const {
    if (Smooth_) return Smooth_->NewLayer();
    auto Layer = std::make_unique<TPixelLayer>(Width_, Height_);
    Layer->SetPaper(Palette_.front());
    Layer->SetLineWidth(LineWidth_);
    Layer->SetTextScale(TextScale_);
    return Layer;
}

void TRasterCanvas::Merge(kernel::TFigureCanvas& Drawn) {
    if (Smooth_) {
        Smooth_->Merge(Drawn);
        PenX_ = Smooth_->PenAt().X;
        PenY_ = Smooth_->PenAt().Y;
        return;
    }
    // A layer of another kind makes the reference cast throw std::bad_cast, before anything has
    // changed.
    const auto& Layer = dynamic_cast<const TPixelLayer&>(Drawn);
    if (!Layer.SizeOf(Width_, Height_)) throw std::invalid_argument("a layer of another size");
    // Colours join the palette in the order of Asked, ahead of the pixels. Indexed_ is tested for
    // each one, since any of them may be the one that fills the palette past 256.
    for (const kernel::TColor Color : Layer.Asked())
        if (Indexed_) Index(Color);
    const std::size_t Stride = static_cast<std::size_t>(Width_);
    Layer.ForEachPixel([&](int X, int Y, kernel::TColor Color) {
        const std::size_t At = static_cast<std::size_t>(Y) * Stride + static_cast<std::size_t>(X);
        if (Indexed_)
            Pixels_[At] = Index(Color);
        else
            Colours_[At] = Color;
    });
    // The pen continues from where the layer left it, as if the drawing had been done here.
    PenX_ = Layer.PenAt().X;
    PenY_ = Layer.PenAt().Y;
}

TFont& TRasterCanvas::Font() const {
    // Created at the first use of text, so a picture without any loads no font.
    if (!Font_) Font_ = std::make_unique<TFont>();
    return *Font_;
}

kernel::TTextSize TRasterCanvas::TextExtent(std::string_view Text, int Size) const {
    const TTextLayout Layout = Font().Measure(Text, Size);
    return {Layout.Width, Layout.Height};
}

// Weight runs from 0 to 16, and 16 gives exactly Color. Black over white at 4 gives (255 * 12 + 8)
// / 16 = 191 a channel. The pixel must lie inside the picture.
void TRasterCanvas::Blend(int X, int Y, kernel::TColor Color, int Weight) {
    const kernel::TRgb Over = kernel::RgbOf(Color), Under = kernel::RgbOf(Pixel(X, Y));
    const auto Mix = [Weight](unsigned A, unsigned B) {
        return static_cast<kernel::TColor>((A * Weight + B * (16 - Weight) + 8) / 16);
    };
    const kernel::TColor Mixed =
        Mix(Over.R, Under.R) | Mix(Over.G, Under.G) << 8 | Mix(Over.B, Under.B) << 16;
    Span(Y, X, X + 1, Mixed);
}

void TRasterCanvas::TextOut(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) {
    // Text goes straight into the pixels, so shapes drawn earlier must be there first to lie
    // beneath it.
    if (Smooth_) Settle();
    const TTextLayout Layout = Font().Measure(Text, Size);
    if (Layout.Width == 0) return;
    const kernel::TRect Box = kernel::TextBox(X, Y, {Layout.Width, Layout.Height}, Anchor);
    const long long PenX = static_cast<long long>(Box.Left) + Layout.Origin;
    const long long Baseline = static_cast<long long>(Box.Top) + Layout.Ascent;
    // Ink within the box and the picture; 16 steps of coverage keep the palette small.
    const long long Left = std::max(Box.Left, 0), Right = std::min(Box.Right, Width_);
    const long long Top = std::max(Box.Top, 0), Bottom = std::min(Box.Bottom, Height_);
    const kernel::TColor Color = Pen.Color;
    Font().Render(Text, Size, [&](const TGlyphImage& Glyph) {
        for (int Row = 0; Row < Glyph.Rows; ++Row) {
            // Glyph.Top counts downwards from the baseline, so ink above it has a negative Top.
            const long long y = Baseline + Glyph.Top + Row;
            if (y < Top || y >= Bottom) continue;
            const std::uint8_t* Coverage =
                Glyph.Coverage + static_cast<std::ptrdiff_t>(Row) * Glyph.Pitch;
            for (int Column = 0; Column < Glyph.Width; ++Column) {
                const long long x = PenX + Glyph.Left + Column;
                if (x < Left || x >= Right) continue;
                // Rounds coverage 0..255 to 0..16: 255 gives 16, 128 gives 8, 8 gives 1, and 7 or
                // less gives 0 and is skipped.
                const int Weight = (Coverage[Column] * 16 + 127) / 255;
                if (Weight > 0) Blend(static_cast<int>(x), static_cast<int>(y), Color, Weight);
            }
        }
    });
}

} // namespace wireplot::output
