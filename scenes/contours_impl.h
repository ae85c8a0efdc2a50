// The template of scenes/contours.h, which includes it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace wireplot::scenes {

// Lists the cell's corner heights in a ring, uses the lowest and highest to pick the levels that
// can cross, then for each level interpolates a point on each crossed edge and passes Piece the
// segments joining them. Levels must be rising, since the first one is found by binary search.
template <class TPiece>
void CellContours(const THeightGrid& Grid, int i, int j, std::span<const double> Levels,
                  TPiece&& Piece) {
    if (Levels.empty()) return;
    // The corners around the cell, and its edges between them in that order.
    const std::array<double, 4> H{Grid.At(i, j), Grid.At(i + 1, j), Grid.At(i + 1, j + 1),
                                  Grid.At(i, j + 1)};
    for (const double h : H)
        if (!std::isfinite(h)) return;
    constexpr std::array<int, 4> CI{0, 1, 1, 0}, CJ{0, 0, 1, 1};
    const auto [Low, High] = std::minmax_element(H.begin(), H.end());
    const double StepX = Grid.StepX(), StepY = Grid.StepY();
    // A level equal to the lowest corner is kept, as higher corners still count as above it; one
    // equal to the highest is dropped, as no corner is above it.
    const auto First = std::lower_bound(Levels.begin(), Levels.end(), *Low);
    for (auto L = First; L != Levels.end() && *L < *High; ++L) {
        const double Level = *L;
        std::array<double, 4> X{}, Y{};
        std::array<bool, 4> Crossed{};
        for (int e = 0; e < 4; ++e) {
            const int a = e, b = (e + 1) % 4;
            const bool Above = H[std::size_t(a)] > Level, BAbove = H[std::size_t(b)] > Level;
            if (Above == BAbove) continue;
            // The ends lie on different sides of the level, so the divisor is never zero. Heights
            // 2 and 6 at level 3 give t = 0.25.
            const double t = (Level - H[std::size_t(a)]) / (H[std::size_t(b)] - H[std::size_t(a)]);
            const double ia = i + CI[std::size_t(a)], ja = j + CJ[std::size_t(a)];
            const double ib = i + CI[std::size_t(b)], jb = j + CJ[std::size_t(b)];
            X[std::size_t(e)] = Grid.X0 + (ia + t * (ib - ia)) * StepX;
            Y[std::size_t(e)] = Grid.Y0 + (ja + t * (jb - ja)) * StepY;
            Crossed[std::size_t(e)] = true;
        }
        const int Index = int(L - Levels.begin());
        const auto Join = [&](int e, int f) {
            Piece(TContourPiece{X[std::size_t(e)], Y[std::size_t(e)], X[std::size_t(f)],
                                Y[std::size_t(f)], Index});
        };
        if (Crossed[0] && Crossed[1] && Crossed[2] && Crossed[3]) {
            // A saddle: the corners on the mean's side join across the middle.
            const bool MiddleAbove = (H[0] + H[1] + H[2] + H[3]) * 0.25 > Level;
            // With heights 4, 0, 4, 0 the mean is 2: level 1 cuts off corners 1 and 3, level 3
            // cuts off corners 0 and 2.
            if (MiddleAbove == (H[0] > Level)) {
                Join(0, 1); // corner 1 cut off
                Join(2, 3); // corner 3 cut off
            } else {
                Join(3, 0);
                Join(1, 2);
            }
            continue;
        }
        // Sides change an even number of times around the ring, so exactly two edges are crossed
        // here and one piece results.
        int e0 = -1;
        for (int e = 0; e < 4; ++e) {
            if (!Crossed[std::size_t(e)]) continue;
            if (e0 < 0)
                e0 = e;
            else
                Join(e0, e);
        }
    }
}

} // namespace wireplot::scenes
