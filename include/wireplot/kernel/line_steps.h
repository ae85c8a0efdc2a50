// The one rule by which a canvas line becomes pixels, stepped from its start: the bitmaps draw
// by it (output/line_raster.h), and a file's page finds by it which pixels of a line are seen.
//
// From (X0, Y0) the line takes a steps along its major axis and b <= a along the minor one;
// step u of the major axis is step floor((2 b u + a) / (2 a)) of the minor axis, halves rounded
// away from the start. Both ends are drawn.
#pragma once

#include <cstdlib>

namespace wireplot::kernel {

/// Calls Step(u, x, y) for the pixels u = 0 .. a of the line from (X0, Y0) to (X1, Y1) in
/// order from the start, a being its steps along its major axis, by the rule above, without
/// regard to any picture: the ends' differences must fit an int.
template <class TStep> void StepLine(int X0, int Y0, int X1, int Y1, TStep&& Step) {
    const int dx = std::abs(X1 - X0), dy = std::abs(Y1 - Y0);
    const bool XMajor = dx >= dy;
    const int a = XMajor ? dx : dy, b = XMajor ? dy : dx;
    const int Sx = X1 > X0 ? 1 : -1, Sy = Y1 > Y0 ? 1 : -1;
    int x = X0, y = Y0;
    // The remainder of (2 b u + a) / (2 a), in 64 bits: 2 a need not fit an int.
    long long Rest = a;
    for (int u = 0;; ++u) {
        Step(u, x, y);
        if (u == a) break;
        Rest += 2LL * b;
        const bool Minor = Rest >= 2LL * a;
        if (Minor) Rest -= 2LL * a;
        if (XMajor) {
            x += Sx;
            if (Minor) y += Sy;
        } else {
            y += Sy;
            if (Minor) x += Sx;
        }
    }
}

} // namespace wireplot::kernel
