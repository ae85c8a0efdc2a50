#include "output/raster.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace output {

TRasterCanvas::TRasterCanvas(int Width, int Height)
    : Width_(std::max(Width, 0)), Height_(std::max(Height, 0)),
      Pixels_(static_cast<std::size_t>(Width_) * static_cast<std::size_t>(Height_), 0) {}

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
    if (Palette_.size() == 256) throw std::length_error("a picture of more than 256 colours");
    Palette_.push_back(Color);
    return LastIndex_ = static_cast<std::uint8_t>(Palette_.size() - 1);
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
    const std::uint8_t Colour = Index(Pen.Color);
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
        Pixels_[static_cast<std::size_t>(y) * Stride + static_cast<std::size_t>(x)] = Colour;
        Rest += 2 * b;
        if (Rest >= 2 * a) {
            Rest -= 2 * a;
            ++v;
        }
    }
}

void TRasterCanvas::FillRect(const kernel::TRect& R) {
    const int Left = std::max(R.Left, 0), Top = std::max(R.Top, 0);
    const int Right = std::min(R.Right, Width_), Bottom = std::min(R.Bottom, Height_);
    const std::uint8_t Colour = Index(Brush.Color);
    if (Right <= Left) return;
    for (int y = Top; y < Bottom; ++y)
        std::fill_n(Pixels_.begin() + static_cast<std::ptrdiff_t>(y) * Width_ + Left, Right - Left,
                    Colour);
}

} // namespace output
