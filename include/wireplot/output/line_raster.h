// A canvas line as pixels of a picture, by the rule of kernel::StepLine
// (wireplot/kernel/line_steps.h), shared by the raster canvas and the window's bitmap so that a
// picture is the same pixels wherever it is drawn. The pixels inside the picture are found
// without stepping through those outside it, so the ends may lie anywhere in int's range.
#pragma once

#include "wireplot/kernel/line_steps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace wireplot::output {

namespace detail {

using TWide = __int128;

struct TMinorAxis {
    long long a, b;
    static constexpr long long Small = 1LL << 30;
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
    // The first u >= 0 whose minor step reaches v (v >= 1).
    long long FirstReaching(long long v) const {
        // 2 b u + a >= 2 a v  <=>  u >= (2 a v - a) / (2 b), rounded up.
        const TWide Need = TWide{2} * a * v - a;
        return static_cast<long long>((Need + TWide{2} * b - 1) / (TWide{2} * b));
    }
};

// The steps u in [0, Steps] after which From + Sign u lies inside [0, Size).
inline void StepsInside(long long From, int Sign, long long Size, long long Steps, long long& First,
                        long long& Last) {
    const long long Lo = Sign > 0 ? -From : From - (Size - 1);
    const long long Hi = Sign > 0 ? Size - 1 - From : From;
    First = std::max(Lo, 0LL);
    Last = std::min(Hi, Steps);
}

} // namespace detail

/// Calls Plot(x, y) for every pixel of the line from (X0, Y0) to (X1, Y1) that lies inside a
/// Width x Height picture, in order from the start.
template <class TPlot>
void RasterizeLine(int X0, int Y0, int X1, int Y1, int Width, int Height, TPlot&& Plot) {
    if (Width <= 0 || Height <= 0) return;
    // Both ends inside, as nearly every line of a mesh: the same steps from the start, without
    // finding where the line enters and leaves the picture.
    if (X0 >= 0 && X0 < Width && Y0 >= 0 && Y0 < Height && X1 >= 0 && X1 < Width && Y1 >= 0 &&
        Y1 < Height) {
        kernel::StepLine(X0, Y0, X1, Y1, [&](int, int x, int y) { Plot(x, y); });
        return;
    }
    const long long dx = std::llabs(static_cast<long long>(X1) - X0);
    const long long dy = std::llabs(static_cast<long long>(Y1) - Y0);
    const bool XMajor = dx >= dy;
    // Major axis p, minor axis q, both counted from the start in the direction of travel.
    const long long a = XMajor ? dx : dy, b = XMajor ? dy : dx;
    const long long P0 = XMajor ? X0 : Y0, Q0 = XMajor ? Y0 : X0;
    const int Sp = (XMajor ? X1 > X0 : Y1 > Y0) ? 1 : -1;
    const int Sq = (XMajor ? Y1 > Y0 : X1 > X0) ? 1 : -1;
    const long long PSize = XMajor ? Width : Height, QSize = XMajor ? Height : Width;

    long long First, Last;
    detail::StepsInside(P0, Sp, PSize, a, First, Last);
    if (First > Last) return;
    const detail::TMinorAxis Minor{a, b};
    if (a > 0 && b > 0) {
        // The minor axis: the steps v that land inside, as a range of u.
        long long VFirst, VLast;
        detail::StepsInside(Q0, Sq, QSize, b, VFirst, VLast);
        if (VFirst > VLast) return;
        if (VFirst > 0) First = std::max(First, Minor.FirstReaching(VFirst));
        if (VLast < b) Last = std::min(Last, Minor.FirstReaching(VLast + 1) - 1);
        if (First > Last) return;
    } else if (b == 0) {
        if (Q0 < 0 || Q0 >= QSize) return;
    }

    // Step from the first pixel inside, with the remainder of (2 b u + a) / (2 a).
    long long v = a > 0 ? Minor.At(First) : 0;
    long long Rest = a > 0 ? Minor.Remainder(First) : 0;
    for (long long u = First; u <= Last; ++u) {
        const long long p = P0 + Sp * u, q = Q0 + Sq * v;
        Plot(static_cast<int>(XMajor ? p : q), static_cast<int>(XMajor ? q : p));
        Rest += 2 * b;
        if (Rest >= 2 * a) {
            Rest -= 2 * a;
            ++v;
        }
    }
}

/// How many one-pixel lines side by side along the minor axis make a line from (0, 0) to
/// (Dx, Dy) Width pixels across: Width over the cosine of its slope, rounded, at least one.
inline int LinesAcross(double Width, long long Dx, long long Dy) {
    if (!(Width > 1.0)) return 1;
    const double Major = double(std::max(std::llabs(Dx), std::llabs(Dy)));
    const double Across = Major > 0.0 ? Width * std::hypot(double(Dx), double(Dy)) / Major : Width;
    // Wider than any page's line: a bound keeps the work per line bounded.
    return int(std::clamp(std::lround(Across), 1L, 4096L));
}

/// RasterizeLine for a line LineWidth pixels across: parallel one-pixel lines side by side along
/// its minor axis, centred on it (the extra one below or right when their count is even). A
/// width of one or less is RasterizeLine's line exactly. A pixel may be plotted more than once.
template <class TPlot>
void RasterizeWideLine(int X0, int Y0, int X1, int Y1, int Width, int Height, double LineWidth,
                       TPlot&& Plot) {
    const long long Dx = static_cast<long long>(X1) - X0, Dy = static_cast<long long>(Y1) - Y0;
    const int Count = LinesAcross(LineWidth, Dx, Dy);
    if (Count == 1) return RasterizeLine(X0, Y0, X1, Y1, Width, Height, Plot);
    const bool XMajor = std::llabs(Dx) >= std::llabs(Dy);
    const auto Fits = [](long long V) { return V >= INT_MIN && V <= INT_MAX; };
    for (int k = 0; k < Count; ++k) {
        const long long Off = k - (Count - 1) / 2;
        const long long AX0 = X0 + (XMajor ? 0 : Off), AY0 = Y0 + (XMajor ? Off : 0);
        const long long AX1 = X1 + (XMajor ? 0 : Off), AY1 = Y1 + (XMajor ? Off : 0);
        // A line shifted beyond int's range lies far outside any picture.
        if (!Fits(AX0) || !Fits(AY0) || !Fits(AX1) || !Fits(AY1)) continue;
        RasterizeLine(int(AX0), int(AY0), int(AX1), int(AY1), Width, Height, Plot);
    }
}

} // namespace wireplot::output
