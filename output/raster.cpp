#include "output/raster.h"

#include "output/font.h"

#include <algorithm>
#include <cstdlib>

namespace output {

TRasterCanvas::TRasterCanvas(int Width, int Height)
    : Width_(std::max(Width, 0)), Height_(std::max(Height, 0)),
      Pixels_(static_cast<std::size_t>(Width_) * static_cast<std::size_t>(Height_), 0) {}

TRasterCanvas::~TRasterCanvas() = default;
TRasterCanvas::TRasterCanvas(TRasterCanvas&&) noexcept = default;
TRasterCanvas& TRasterCanvas::operator=(TRasterCanvas&&) noexcept = default;

void TRasterCanvas::MoveTo(int X, int Y) {
    PenX_ = X;
    PenY_ = Y;
}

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
    Colours_.resize(Pixels_.size());
    std::transform(Pixels_.begin(), Pixels_.end(), Colours_.begin(),
                   [&](std::uint8_t I) { return Palette_[I]; });
    Pixels_.clear();
    Pixels_.shrink_to_fit();
    Indexed_ = false;
}

namespace {

using TWide = __int128;

// The lines are the window's: from (X0, Y0), a steps along the major axis and b <= a along
// the minor one; step u of the major axis is step floor((2 b u + a) / (2 a)) of the minor
// axis, halves rounded away from the start. So the pixels inside the picture can be found
// without stepping through those outside it.
struct TMinor {
    long long a, b;
    // Lines within the device range fit in 64 bits; 128-bit division is many times slower.
    bool Narrow(long long u) const { return a < Small && b < Small && u < Small; }
    long long At(long long u) const {
        if (Narrow(u)) return (2 * b * u + a) / (2 * a);
        return static_cast<long long>((TWide{2} * b * u + a) / (TWide{2} * a));
    }
    long long Remainder(long long u) const {
        if (Narrow(u)) return (2 * b * u + a) % (2 * a);
        return static_cast<long long>((TWide{2} * b * u + a) % (TWide{2} * a));
    }
    static constexpr long long Small = 1LL << 30;
    // The first u >= 0 whose minor step reaches v (v >= 1).
    long long FirstReaching(long long v) const {
        // 2 b u + a >= 2 a v  <=>  u >= (2 a v - a) / (2 b), rounded up.
        const TWide Need = TWide{2} * a * v - a;
        return static_cast<long long>((Need + 2 * b - 1) / (2 * b));
    }
};

} // namespace

void TRasterCanvas::LineTo(int X, int Y) {
    const long long X0 = PenX_, Y0 = PenY_;
    PenX_ = X;
    PenY_ = Y;
    if (Indexed_) {
        const std::uint8_t Colour = Index(Pen.Color);
        if (Indexed_) return Line(X0, Y0, Pixels_.data(), Colour);
    }
    Line(X0, Y0, Colours_.data(), Pen.Color);
}

template <class TPixel>
void TRasterCanvas::Line(long long X0, long long Y0, TPixel* Pixels, TPixel Colour) {
    const int X = PenX_, Y = PenY_;
    if (Width_ == 0 || Height_ == 0) return;

    const long long dx = std::llabs(X - X0), dy = std::llabs(Y - Y0);
    const bool XMajor = dx >= dy;
    // Major axis p, minor axis q, both counted from the start in the direction of travel.
    const long long a = XMajor ? dx : dy, b = XMajor ? dy : dx;
    const long long P0 = XMajor ? X0 : Y0, Q0 = XMajor ? Y0 : X0;
    const int Sp = (XMajor ? X > X0 : Y > Y0) ? 1 : -1;
    const int Sq = (XMajor ? Y > Y0 : X > X0) ? 1 : -1;
    const long long PSize = XMajor ? Width_ : Height_, QSize = XMajor ? Height_ : Width_;

    // Steps along the major axis that stay inside the picture's extent on that axis.
    const auto StepsInto = [](long long From, int Sign, long long Size, long long Steps,
                              long long& First, long long& Last) {
        // Position after u steps: From + Sign u, inside [0, Size).
        long long Lo, Hi;
        if (Sign > 0) {
            Lo = -From;
            Hi = Size - 1 - From;
        } else {
            Lo = From - (Size - 1);
            Hi = From;
        }
        First = std::max(Lo, 0LL);
        Last = std::min(Hi, Steps);
    };
    long long First, Last;
    StepsInto(P0, Sp, PSize, a, First, Last);
    if (First > Last) return;

    if (a > 0 && b > 0) {
        // The minor axis: the steps v that land inside, as a range of u.
        const TMinor Minor{a, b};
        long long VFirst, VLast;
        StepsInto(Q0, Sq, QSize, b, VFirst, VLast);
        if (VFirst > VLast) return;
        if (VFirst > 0) First = std::max(First, Minor.FirstReaching(VFirst));
        if (VLast < b) Last = std::min(Last, Minor.FirstReaching(VLast + 1) - 1);
        if (First > Last) return;
    } else if (b == 0) {
        if (Q0 < 0 || Q0 >= QSize) return;
    }

    // Step from the first pixel inside, with the remainder of (2 b u + a) / (2 a).
    long long v = a > 0 ? TMinor{a, b}.At(First) : 0;
    long long Rest = a > 0 ? TMinor{a, b}.Remainder(First) : 0;
    const std::size_t Stride = static_cast<std::size_t>(Width_);
    for (long long u = First; u <= Last; ++u) {
        const long long p = P0 + Sp * u, q = Q0 + Sq * v;
        const long long x = XMajor ? p : q, y = XMajor ? q : p;
        Pixels[static_cast<std::size_t>(y) * Stride + static_cast<std::size_t>(x)] = Colour;
        Rest += 2 * b;
        if (Rest >= 2 * a) {
            Rest -= 2 * a;
            ++v;
        }
    }
}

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
    const int Left = std::max(R.Left, 0), Top = std::max(R.Top, 0);
    const int Right = std::min(R.Right, Width_), Bottom = std::min(R.Bottom, Height_);
    // The colour joins the palette even when nothing is filled, as it always has.
    if (Indexed_) Index(Brush.Color);
    if (Right <= Left) return;
    for (int y = Top; y < Bottom; ++y)
        Span(y, Left, Right, Brush.Color);
}

namespace {

// ceil(N / D) for D > 0; division truncates towards zero.
template <class TInt> long long CeilDiv(TInt N, TInt D) {
    TInt Q = N / D;
    if (N % D > 0) ++Q;
    return static_cast<long long>(Q);
}

// The first pixel whose centre lies at or right of where the edge crosses the centre line of
// row Y: ceil(x - 1/2) with x = XA + (Y + 1/2 - YA) (XB - XA) / (YB - YA), in integers as
// ceil(((2 XA - 1)(YB - YA) + (2 Y + 1 - 2 YA)(XB - XA)) / (2 (YB - YA))).
template <class TInt>
long long Crossing(long long XA, long long YA, long long XB, long long YB, long long Y) {
    const TInt N = TInt(2 * XA - 1) * TInt(YB - YA) + TInt(2 * Y + 1 - 2 * YA) * TInt(XB - XA);
    return CeilDiv<TInt>(N, TInt(2) * TInt(YB - YA));
}

} // namespace

void TRasterCanvas::Polygon(std::span<const kernel::TPoint> Points) {
    if (Points.size() < 3 || Width_ == 0 || Height_ == 0) return;
    if (Indexed_) Index(Brush.Color);
    // Edges that cross a row's centre line: horizontal ones never do.
    Edges_.clear();
    long long Top = Height_, Bottom = 0;
    bool Narrow = true;
    for (std::size_t i = 0; i < Points.size(); ++i) {
        const kernel::TPoint A = Points[i], B = Points[(i + 1) % Points.size()];
        // Below 2^28 the products of Crossing fit in 64 bits.
        constexpr long long Small = 1LL << 28;
        Narrow = Narrow && std::llabs(A.X) < Small && std::llabs(A.Y) < Small;
        if (A.Y == B.Y) continue;
        const bool Down = A.Y < B.Y;
        const kernel::TPoint U = Down ? A : B, L = Down ? B : A;
        Edges_.push_back({U.X, U.Y, L.X, L.Y, Down ? 1 : -1});
        Top = std::min<long long>(Top, U.Y);
        Bottom = std::max<long long>(Bottom, L.Y);
    }
    // Rows y whose centre y + 1/2 lies within [YA, YB) of some edge, inside the picture.
    Top = std::max(Top, 0LL);
    Bottom = std::min(Bottom, static_cast<long long>(Height_));
    if (Top >= Bottom) return;
    std::sort(Edges_.begin(), Edges_.end(),
              [](const TEdge& A, const TEdge& B) { return A.YA < B.YA; });
    Active_.clear();
    std::size_t Next = 0;
    for (long long y = Top; y < Bottom; ++y) {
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
            if (Winding == 0) From = C.X;
            Winding += C.Winding;
            if (Winding != 0) continue;
            const long long Left = std::max(From, 0LL);
            const long long Right = std::min(C.X, static_cast<long long>(Width_));
            if (Left < Right)
                Span(static_cast<int>(y), static_cast<int>(Left), static_cast<int>(Right),
                     Brush.Color);
        }
    }
}

TFont& TRasterCanvas::Font() const {
    if (!Font_) Font_ = std::make_unique<TFont>();
    return *Font_;
}

kernel::TTextSize TRasterCanvas::TextExtent(std::string_view Text, int Size) const {
    const TTextLayout Layout = Font().Measure(Text, Size);
    return {Layout.Width, Layout.Height};
}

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
            const long long y = Baseline + Glyph.Top + Row;
            if (y < Top || y >= Bottom) continue;
            const std::uint8_t* Coverage =
                Glyph.Coverage + static_cast<std::ptrdiff_t>(Row) * Glyph.Pitch;
            for (int Column = 0; Column < Glyph.Width; ++Column) {
                const long long x = PenX + Glyph.Left + Column;
                if (x < Left || x >= Right) continue;
                const int Weight = (Coverage[Column] * 16 + 127) / 255;
                if (Weight > 0) Blend(static_cast<int>(x), static_cast<int>(y), Color, Weight);
            }
        }
    });
}

} // namespace output
