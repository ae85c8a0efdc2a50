// The heights of the surface on its 41 x 41 grid, and when the pump runs among them.
#include "scenes/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace wireplot;

namespace {

using wireplot::input::THeightGrid;
using wireplot::scenes::ComputeHeights;
using wireplot::scenes::GridPoints;

THeightGrid Computed() {
    THeightGrid H;
    ComputeHeights(H, [] {});
    return H;
}

struct TSample {
    int i, j;
    double Height;
};

TEST(Heights, TakeTheValuesOfTheSurfaceAtTheGridPoints) {
    const THeightGrid H = Computed();
    const TSample Samples[] = {
        {30, 25, 0.3},  // x = 1, y = 0.5
        {40, 30, 1.2},  // x = 2, y = 1
        {30, 40, -1.2}, // x = 1, y = 2
        {40, 40, 0.0},  // x = y = 2
        {0, 10, 1.2},   // x = -2, y = -1
        {25, 30, -0.3}, // x = 0.5, y = 1
    };
    for (const TSample& S : Samples)
        EXPECT_NEAR(H.At(S.i, S.j), S.Height, 1e-14) << "[" << S.i << ", " << S.j << "]";
}

TEST(Heights, AreExactlyZeroAtTheOriginWithoutDividing) {
    const THeightGrid H = Computed();
    // 0/0 would give NaN; the near-zero test gives a true zero.
    EXPECT_EQ(H.At(20, 20), 0.0);
    EXPECT_FALSE(std::signbit(H.At(20, 20)));
}

TEST(Heights, VanishOnTheAxesAndDiagonalsAndPeakAtPlusMinusOnePointTwo) {
    const THeightGrid H = Computed();
    double Max = -1e9, Min = 1e9;
    for (int i = 0; i < GridPoints; ++i)
        for (int j = 0; j < GridPoints; ++j) {
            ASSERT_TRUE(std::isfinite(H.At(i, j))) << i << ", " << j;
            Max = std::max(Max, H.At(i, j));
            Min = std::min(Min, H.At(i, j));
            // Coordinates taken from the index hit 0 and x = y exactly, so these are true
            // zeros; coordinates added up step by step would miss them.
            if (i == 20 || j == 20 || i == j) {
                EXPECT_EQ(H.At(i, j), 0.0) << i << ", " << j;
            } else if (i + j == 40) {
                EXPECT_NEAR(H.At(i, j), 0.0, 1e-14) << i << ", " << j;
            }
        }
    EXPECT_NEAR(Max, 1.2, 1e-14);
    EXPECT_NEAR(Min, -1.2, 1e-14);
    EXPECT_EQ(Max, H.At(40, 30));
    EXPECT_EQ(Min, H.At(30, 40));
}

TEST(Heights, FillColumnsFromTheTopYDownWithOnePumpAfterEach) {
    const double Unset = std::numeric_limits<double>::quiet_NaN();
    THeightGrid H{GridPoints,
                  GridPoints,
                  -2,
                  2,
                  -2,
                  2,
                  std::vector<double>(std::size_t(GridPoints) * GridPoints, Unset)};
    int Pumps = 0;
    bool InOrder = true;
    ComputeHeights(H, [&] {
        // After the n-th pump, columns j = 40 .. 41 - n are whole and the rest untouched.
        ++Pumps;
        for (int j = 0; j < GridPoints; ++j) {
            const bool Filled = j >= GridPoints - Pumps;
            for (int i = 0; i < GridPoints; ++i)
                if (std::isnan(H.At(i, j)) == Filled) InOrder = false;
        }
    });
    EXPECT_EQ(Pumps, 41);
    EXPECT_TRUE(InOrder);
}

} // namespace
