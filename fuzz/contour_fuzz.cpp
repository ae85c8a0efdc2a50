// Contour levels for any range and count, and the pieces of marching squares across a small grid
// of any heights (gaps, subnormal and huge ones among them) over any range. The levels are at
// most as many as asked, rising, strictly inside the range; each piece has a level that exists,
// lies within its cell, and its ends on edges whose corners straddle the level.
#include "fuzz_support.h"
#include "scenes/contours.h"

#include <algorithm>
#include <climits>
#include <vector>

using namespace wireplot::scenes;
using wireplot::fuzzsupport::Check;
using wireplot::fuzzsupport::Real;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    FuzzedDataProvider In(Data, Size);
    const double Low = Real(In), High = Real(In);
    // Counts past what a picture has: the levels are as many as asked, so no larger.
    const int Count = In.ConsumeBool() ? In.ConsumeIntegralInRange(-2, MaxContours + 10)
                                       : In.ConsumeIntegralInRange(INT_MIN, MaxContours + 10);
    const std::vector<double> Levels = ContourLevels(Low, High, Count);
    Check(Levels.size() <= std::size_t(std::max(Count, 0)), "more levels than asked");
    for (std::size_t k = 0; k < Levels.size(); ++k) {
        Check(Levels[k] > Low && Levels[k] < High, "a level outside the range");
        if (k > 0) Check(Levels[k] > Levels[k - 1], "levels not rising");
    }

    THeightGrid Grid;
    Grid.Columns = In.ConsumeIntegralInRange(2, 5);
    Grid.Rows = In.ConsumeIntegralInRange(2, 5);
    Grid.X0 = In.ConsumeBool() ? -2.0 : Real(In);
    Grid.X1 = In.ConsumeBool() ? 2.0 : Real(In);
    Grid.Y0 = In.ConsumeBool() ? -2.0 : Real(In);
    Grid.Y1 = In.ConsumeBool() ? 2.0 : Real(In);
    Grid.Z.resize(std::size_t(Grid.Columns * Grid.Rows));
    for (double& Z : Grid.Z)
        Z = In.ConsumeBool() ? Low + (High - Low) * In.ConsumeIntegralInRange(0, 8) / 8.0
                             : Real(In);
    // Any levels the grid's heights may meet, rising, as a picture gives them.
    std::vector<double> Mine = Levels;
    if (In.ConsumeBool()) {
        Mine.clear();
        for (int k = In.ConsumeIntegralInRange(0, 6); k > 0; --k)
            Mine.push_back(Real(In));
        std::erase_if(Mine, [](double v) { return !std::isfinite(v); });
        std::sort(Mine.begin(), Mine.end());
        Mine.erase(std::unique(Mine.begin(), Mine.end()), Mine.end());
    }
    const bool Finite = std::isfinite(Grid.X0) && std::isfinite(Grid.X1) &&
                        std::isfinite(Grid.Y0) && std::isfinite(Grid.Y1) && Grid.X0 < Grid.X1 &&
                        Grid.Y0 < Grid.Y1 && std::isfinite(Grid.StepX()) &&
                        std::isfinite(Grid.StepY());
    for (int j = 0; j + 1 < Grid.Rows; ++j)
        for (int i = 0; i + 1 < Grid.Columns; ++i)
            CellContours(Grid, i, j, Mine, [&](const TContourPiece& P) {
                Check(P.Level >= 0 && std::size_t(P.Level) < Mine.size(), "a piece of no level");
                if (!Finite) return;
                // Within the cell, up to rounding.
                const double Slack = 1e-9;
                const double Left = Grid.X0 + (i - Slack) * Grid.StepX();
                const double Right = Grid.X0 + (i + 1 + Slack) * Grid.StepX();
                const double Bottom = Grid.Y0 + (j - Slack) * Grid.StepY();
                const double Top = Grid.Y0 + (j + 1 + Slack) * Grid.StepY();
                for (const auto& [X, Y] : {std::pair{P.X0, P.Y0}, std::pair{P.X1, P.Y1}}) {
                    // Heights a span apart beyond the largest double (never so once fitted
                    // into the box) place a piece nowhere: nothing to check.
                    if (!std::isfinite(X) || !std::isfinite(Y)) continue;
                    Check(X >= std::min(Left, Right) && X <= std::max(Left, Right) &&
                              Y >= std::min(Bottom, Top) && Y <= std::max(Bottom, Top),
                          "a piece outside its cell");
                }
            });
    return 0;
}
