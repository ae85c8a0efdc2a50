// The sphere scene: nine views of a cube and a wire-frame sphere on one canvas.
#pragma once

#include "kernel/canvas.h"
#include "scenes/hooks.h"
#include "scenes/views.h"

#include <array>
#include <cstdint>

namespace scenes {

/// Projection of a view: 0, 1, 2 parallel onto the xy, xz, yz planes; 3 perspective.
inline constexpr std::uint8_t PerspectiveProjection = 3;

/// One of the nine views: its cell of the canvas, its projection and, for a perspective
/// view, its eye (the screen is 10 x 10 at distance 30).
struct TSphereView {
    TViewport Viewport;
    std::uint8_t Projection;
    TCamera Camera;
};

/// The nine views in the order drawn: the bottom row, the middle row (perspective), then
/// the top row (parallel), each from left to right.
inline constexpr std::array<TSphereView, 9> SphereViews{{
    {{0, 0.33, 0, 0.33}, 3, {30, 45, 12}},
    {{0.33, 0.67, 0, 0.33}, 3, {45, 45, 12}},
    {{0.67, 1.0, 0, 0.33}, 3, {60, 45, 12}},
    {{0, 0.33, 0.33, 0.67}, 3, {30, 60, 12}},
    {{0.33, 0.67, 0.33, 0.67}, 3, {60, 60, 12}},
    {{0.67, 1.0, 0.33, 0.67}, 3, {30, 90, 12}},
    {{0, 0.33, 0.67, 1.0}, 0, {0, 0, 0}},
    {{0.33, 0.67, 0.67, 1.0}, 1, {0, 0, 0}},
    {{0.67, 1.0, 0.67, 1.0}, 2, {0, 0, 0}},
}};

/// The view under the point (X, Y) of the canvas, in fractions with y upwards; -1 if none.
int SphereViewAt(double X, double Y);

/// Draws the nine views on Canvas (a 3 x 3 grid: six perspective views below, three
/// parallel views on top). PieceDone runs after the cube and after every circle of the
/// sphere of each view, 35 times a view, so that a window can show the drawing grow.
void DrawSpheres(kernel::TCanvas& Canvas, const THook& PieceDone = {});

/// The cube and the sphere in perspective from Camera over the whole canvas, as a
/// perspective view of DrawSpheres shows them in its cell.
void DrawSphereView(kernel::TCanvas& Canvas, TCamera Camera);

} // namespace scenes
