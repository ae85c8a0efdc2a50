// The sphere scene: nine views of a cube and a wire-frame sphere on one canvas.
#pragma once

#include "scenes/hooks.h"
#include "scenes/views.h"
#include "wireplot/kernel/canvas.h"
#include "wireplot/kernel/pantograph.h"

#include <array>
#include <cstdint>

namespace wireplot::scenes {

/// One of the nine views: its cell of the canvas, its projection and, for a perspective
/// view, its eye (the screen is 10 x 10 at distance 30).
struct TSphereView {
    TViewport Viewport;
    std::uint8_t Projection; ///< kernel::kParallelXY ... kernel::kPerspective
    TCamera Camera;
};

/// The nine views in the order drawn: the bottom row, the middle row (perspective), then
/// the top row (parallel), each from left to right.
inline constexpr std::array<TSphereView, 9> SphereViews{{
    {{0, 0.33, 0, 0.33}, kernel::kPerspective, {30, 45, 12}},
    {{0.33, 0.67, 0, 0.33}, kernel::kPerspective, {45, 45, 12}},
    {{0.67, 1.0, 0, 0.33}, kernel::kPerspective, {60, 45, 12}},
    {{0, 0.33, 0.33, 0.67}, kernel::kPerspective, {30, 60, 12}},
    {{0.33, 0.67, 0.33, 0.67}, kernel::kPerspective, {60, 60, 12}},
    {{0.67, 1.0, 0.33, 0.67}, kernel::kPerspective, {30, 90, 12}},
    {{0, 0.33, 0.67, 1.0}, kernel::kParallelXY, {0, 0, 0}},
    {{0.33, 0.67, 0.67, 1.0}, kernel::kParallelXZ, {0, 0, 0}},
    {{0.67, 1.0, 0.67, 1.0}, kernel::kParallelYZ, {0, 0, 0}},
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

} // namespace wireplot::scenes
