// The surface viewer's input, every reader at once: heights from a formula z = f(x, y)
// (input/formula.h) or from a file of heights (input/height_file.h), on grids whose sizes and
// ranges input/grid.h checks. Reading only: the picture API (wireplot/plot/) draws them.
#pragma once

#include "input/formula.h"
#include "input/grid.h"
#include "input/height_file.h"
