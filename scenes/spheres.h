// The sphere scene: nine views of a cube and a wire-frame sphere on one canvas.
#pragma once

#include "kernel/canvas.h"
#include "scenes/hooks.h"

namespace scenes {

/// Draws the nine views on Canvas (a 3 x 3 grid: six perspective views below, three
/// parallel views on top). PieceDone runs after the cube and after every circle of the
/// sphere of each view, 35 times a view, so that a window can show the drawing grow.
void DrawSpheres(kernel::TCanvas& Canvas, const THook& PieceDone = {});

} // namespace scenes
