// The surface every bench draws: z = sin(3x) cos(2y) over -2..2 each way on Side x Side points,
// fitted into the scene's box as a formula's grid is.
#pragma once

#include "scenes/surface.h"
#include "scenes/surface_picture.h"

#include <cmath>
#include <cstddef>

namespace wireplot::bench {

inline scenes::TFittedSurface SineSurface(int Side) {
    scenes::TFittedSurface S{{Side, Side, -2, 2, -2, 2, {}}, {}};
    input::THeightGrid& G = S.Grid;
    G.Z.resize(std::size_t(Side) * std::size_t(Side));
    for (int j = 0; j < Side; ++j)
        for (int i = 0; i < Side; ++i)
            G.At(i, j) = std::sin(3 * G.X(i)) * std::cos(2 * G.Y(j));
    S.Box = scenes::FitIntoBuiltInBox(G);
    return S;
}

} // namespace wireplot::bench
