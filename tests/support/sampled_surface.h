// A surface of the tests: z = F(x, y) on Columns x Rows points over X0..X1 x Y0..Y1, fitted
// into the scene's box as a formula's grid is.
#pragma once

#include "scenes/surface.h"
#include "scenes/surface_picture.h"

namespace wireplot::testsupport {

inline scenes::TFittedSurface Sampled(double (*F)(double, double), int Columns, int Rows, double X0,
                                      double X1, double Y0, double Y1) {
    scenes::TFittedSurface S;
    S.Grid = {Columns, Rows, X0, X1, Y0, Y1, {}};
    for (int j = 0; j < Rows; ++j)
        for (int i = 0; i < Columns; ++i)
            S.Grid.Z.push_back(F(S.Grid.X(i), S.Grid.Y(j)));
    S.Box = scenes::FitIntoBuiltInBox(S.Grid);
    return S;
}

} // namespace wireplot::testsupport
