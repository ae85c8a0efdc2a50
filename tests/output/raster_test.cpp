// The palette raster draws the window bitmap's lines, fills and end points; lines far outside
// the picture are clipped before any stepping.
#include "output/raster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using kernel::TColor;

// The window bitmap's line, step by step over a plain array of colours.
struct TReference {
    int W, H;
    std::vector<TColor> Pixels;
    TReference(int Width, int Height)
        : W(Width), H(Height), Pixels(std::size_t(W) * H, kernel::clWhite) {}
    void Line(int X0, int Y0, int X1, int Y1, TColor C) {
        long long x = X0, y = Y0;
        const long long dx = std::llabs(X1 - x), dy = -std::llabs(Y1 - y);
        const int sx = x < X1 ? 1 : -1, sy = y < Y1 ? 1 : -1;
        long long Err = dx + dy;
        for (;;) {
            if (x >= 0 && y >= 0 && x < W && y < H) Pixels[y * W + x] = C;
            if (x == X1 && y == Y1) break;
            const long long E2 = 2 * Err;
            if (E2 >= dy) {
                Err += dy;
                x += sx;
            }
            if (E2 <= dx) {
                Err += dx;
                y += sy;
            }
        }
    }
};

void ExpectSame(const output::TRasterCanvas& Raster, const TReference& Ref, const char* What) {
    for (int y = 0; y < Ref.H; ++y)
        for (int x = 0; x < Ref.W; ++x)
            ASSERT_EQ(Raster.Pixel(x, y), Ref.Pixels[y * Ref.W + x])
                << What << " at " << x << ", " << y;
}

TEST(RasterCanvas, LinesAreTheWindowBitmapsInEveryDirectionAndAtEveryEdge) {
    std::mt19937 Random(12345);
    for (int Round = 0; Round < 400; ++Round) {
        const int W = 1 + Random() % 40, H = 1 + Random() % 40;
        output::TRasterCanvas Raster(W, H);
        TReference Ref(W, H);
        // Ends inside, on the edges and up to twice the size outside on every side.
        std::uniform_int_distribution<int> X(-2 * W, 3 * W), Y(-2 * H, 3 * H);
        int PenX = X(Random), PenY = Y(Random);
        Raster.MoveTo(PenX, PenY);
        for (int i = 0; i < 30; ++i) {
            const TColor C = (Random() % 4) * 0x3F1F0F;
            const int ToX = i % 7 == 0 ? PenX : X(Random), ToY = i % 5 == 0 ? PenY : Y(Random);
            Raster.Pen.Color = C;
            Raster.LineTo(ToX, ToY);
            Ref.Line(PenX, PenY, ToX, ToY, C);
            PenX = ToX;
            PenY = ToY;
        }
        SCOPED_TRACE(testing::Message() << W << "x" << H << " round " << Round);
        ExpectSame(Raster, Ref, "random lines");
        if (HasFatalFailure()) return;
    }
}

TEST(RasterCanvas, FillRectLeavesOutItsRightAndBottomEdgesAndStaysInside) {
    struct TCase {
        kernel::TRect R;
        int Filled; ///< pixels of the 10 x 8 picture
    };
    const TCase Cases[] = {
        {{0, 0, 10, 8}, 80},
        {{2, 3, 5, 4}, 3},
        {{-5, -5, 2, 2}, 4},
        {{8, 6, 50, 50}, 4},
        {{5, 5, 5, 7}, 0},
        {{6, 6, 2, 2}, 0},
        {{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}, 80},
    };
    for (const TCase& C : Cases) {
        output::TRasterCanvas Raster(10, 8);
        Raster.Brush.Color = kernel::clGreen;
        Raster.FillRect(C.R);
        int Filled = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool Inside =
                    x >= C.R.Left && x < C.R.Right && y >= C.R.Top && y < C.R.Bottom;
                EXPECT_EQ(Raster.Pixel(x, y), Inside ? kernel::clGreen : kernel::clWhite)
                    << x << ", " << y;
                Filled += Inside;
            }
        EXPECT_EQ(Filled, C.Filled);
    }
}

// Stepping pixel by pixel from these ends would take seconds; clipped first, they are quick.
TEST(RasterCanvas, LinesFromFarOutsideDrawOnlyWhatCrossesThePicture) {
    constexpr int Far = 2000000000;
    {
        output::TRasterCanvas Raster(50, 50);
        Raster.Pen.Color = kernel::clRed;
        Raster.MoveTo(-Far, -Far);
        Raster.LineTo(Far, Far);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                ASSERT_EQ(Raster.Pixel(x, y), x == y ? kernel::clRed : kernel::clWhite)
                    << x << ", " << y;
    }
    {
        // Half way along, the line has risen by its one step: row 1 across the picture.
        output::TRasterCanvas Raster(50, 3);
        Raster.Pen.Color = kernel::clBlue;
        Raster.MoveTo(-Far, 0);
        Raster.LineTo(Far, 2);
        for (int x = 0; x < 50; ++x) {
            ASSERT_EQ(Raster.Pixel(x, 0), kernel::clWhite) << x;
            ASSERT_EQ(Raster.Pixel(x, 1), kernel::clBlue) << x;
            ASSERT_EQ(Raster.Pixel(x, 2), kernel::clWhite) << x;
        }
    }
    {
        // Beside the picture, along it, and through a corner's outside.
        output::TRasterCanvas Raster(50, 50);
        const int Lines[][4] = {{-Far, -5, Far, -1},      {-Far, Far - 1, Far - 1, -Far},
                                {-Far, 60, -1, 60},       {Far, -Far, Far, Far},
                                {-Far, 49 + Far, -1, 50}, {-2147483647 - 1, 0, -1, 2147483647}};
        for (const auto& L : Lines) {
            Raster.MoveTo(L[0], L[1]);
            Raster.LineTo(L[2], L[3]);
        }
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                ASSERT_EQ(Raster.Pixel(x, y), kernel::clWhite) << x << ", " << y;
    }
}

TEST(RasterCanvas, TakesUpTo256ColoursAndRefusesMore) {
    output::TRasterCanvas Raster(300, 1);
    for (int i = 0; i < 255; ++i) {
        Raster.Pen.Color = 0x010000u * (i + 1);
        Raster.MoveTo(i, 0);
        Raster.LineTo(i, 0);
    }
    EXPECT_EQ(Raster.Palette().size(), 256u);
    EXPECT_EQ(Raster.Pixel(254, 0), 0xFF0000u);
    Raster.Pen.Color = 0x000001;
    EXPECT_THROW(Raster.LineTo(299, 0), std::length_error);
}

} // namespace
