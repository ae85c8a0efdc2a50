// Smoothed drawing on the PNG raster: lines and edges that fall on whole pixels come out as
// the aliased pixels, slanted ones in shades that keep the line's ink, layers merge to what
// drawing on the picture gives, and text sees what was drawn before it.
#include "wireplot/output/layer.h"
#include "wireplot/output/raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <set>
#include <vector>

using namespace wireplot;

namespace {

using wireplot::kernel::TColor;
using wireplot::kernel::TPoint;

// How dark a pixel is, 0 for white to 1 for black, of a grey picture.
double Ink(TColor C) {
    // Only the low byte is read, which is enough because a grey has three equal bytes: 0xFF gives
    // 0, 0x80 gives about 0.5 and 0x00 gives 1.
    return (255.0 - double(C & 0xFF)) / 255.0;
}

// Draws Draw on an aliased and on a smoothed raster of W x H.
template <class TDraw>
void BothWays(TDraw&& Draw, output::TRasterCanvas& Aliased, output::TRasterCanvas& Smooth) {
    // Draw runs twice, so it must set whatever it needs itself and carry nothing over from the
    // first call. Smoothing is switched off again before the caller reads a pixel, as that ends
    // the smoothed drawing.
    Draw(Aliased);
    Smooth.SetAntialias(true);
    Draw(Smooth);
    Smooth.SetAntialias(false);
}

TEST(SmoothCanvas, WhatFallsOnWholePixelsIsTheAliasedPixels) {
    // A plain function pointer suffices because the lambdas below capture nothing.
    struct TCase {
        const char* What;
        void (*Draw)(kernel::TFigureCanvas&);
    };
    const TCase Cases[] = {
        {"a row",
         [](kernel::TFigureCanvas& C) {
             C.MoveTo(3, 7);
             C.LineTo(25, 7);
         }},
        {"a column going up",
         [](kernel::TFigureCanvas& C) {
             C.MoveTo(12, 28);
             C.LineTo(12, 2);
         }},
        {"a point",
         [](kernel::TFigureCanvas& C) {
             C.MoveTo(5, 5);
             C.LineTo(5, 5);
         }},
        {"lines to and past the edges",
         [](kernel::TFigureCanvas& C) {
             // Row 0 and column 29 are the first row and the last column of the 30 x 30 picture,
             // and the ends at -10, 40, -5 and 50 lie outside it, so clipping must leave the
             // border pixels fully inked.
             C.MoveTo(-10, 0);
             C.LineTo(40, 0);
             C.MoveTo(29, -5);
             C.LineTo(29, 50);
         }},
        {"a rectangle and its polygon",
         [](kernel::TFigureCanvas& C) {
             C.Brush.Color = 0x3366CC;
             C.FillRect({2, 3, 11, 19});
             const TPoint Corners[] = {{14, 3}, {27, 3}, {27, 20}, {14, 20}};
             C.Polygon(Corners);
         }},
    };
    for (const TCase& Case : Cases) {
        output::TRasterCanvas Aliased(30, 30), Smooth(30, 30);
        BothWays(Case.Draw, Aliased, Smooth);
        // The first pixel that differs ends the whole test, cases not yet run included, so the
        // message names the case and the place.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(Smooth.Pixel(x, y), Aliased.Pixel(x, y))
                    << Case.What << " at " << x << ", " << y;
    }
}

TEST(SmoothCanvas, ASlantedLineIsShadedNearWhereTheAliasedOneRunsAndKeepsItsInk) {
    // Shallow and steep, each way.
    const std::pair<TPoint, TPoint> Lines[] = {
        {{2, 5}, {32, 15}}, {{32, 15}, {2, 5}}, {{6, 2}, {14, 37}}, {{3, 30}, {36, 8}}};
    for (const auto& [From, To] : Lines) {
        output::TRasterCanvas Aliased(40, 40), Smooth(40, 40);
        BothWays(
            [&](kernel::TFigureCanvas& C) {
                C.MoveTo(From.X, From.Y);
                C.LineTo(To.X, To.Y);
            },
            Aliased, Smooth);
        // An aliased pixel adds 0 or 1, so AliasedInk is the count of black pixels; SmoothInk adds
        // up fractions that should come to about the same total.
        double AliasedInk = 0, SmoothInk = 0;
        std::set<TColor> Shades;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                AliasedInk += Ink(Aliased.Pixel(x, y));
                const double Here = Ink(Smooth.Pixel(x, y));
                SmoothInk += Here;
                Shades.insert(Smooth.Pixel(x, y));
                // White pixels need no neighbour, so the search below runs for inked ones alone.
                if (Here == 0) continue;
                // Within a pixel of the aliased line.
                bool Near = false;
                // The bounds are tested before Pixel is called, since x + u and y + v reach -1 and
                // 40 at the border.
                for (int v = -1; v <= 1; ++v)
                    for (int u = -1; u <= 1; ++u)
                        Near = Near || (x + u >= 0 && x + u < 40 && y + v >= 0 && y + v < 40 &&
                                        Ink(Aliased.Pixel(x + u, y + v)) > 0);
                EXPECT_TRUE(Near) << x << ", " << y;
            }
        // Half a pixel of ink is the allowance for the whole line, not for each step of it.
        EXPECT_NEAR(SmoothInk, AliasedInk, 0.5);
        EXPECT_GE(Shades.size(), 4u) << "white, black and greys between";
        // Both ends are drawn, nearly whole.
        EXPECT_GE(Ink(Smooth.Pixel(From.X, From.Y)), 0.66);
        EXPECT_GE(Ink(Smooth.Pixel(To.X, To.Y)), 0.66);
    }
}

TEST(SmoothCanvas, LayersMergedAreWhatDrawingOnThePictureGives) {
    // The fixed seed gives the same figures on every run, so a failing round can be repeated.
    std::mt19937 Random(2024);
    for (int Round = 0; Round < 20; ++Round) {
        const int W = 20 + int(Random() % 60), H = 20 + int(Random() % 60);
        output::TRasterCanvas Direct(W, H), Merged(W, H);
        Direct.SetAntialias(true);
        Merged.SetAntialias(true);
        std::vector<std::unique_ptr<kernel::TFigureCanvas>> Layers;
        // The layers are made while Merged is being smoothed and are never switched themselves, so
        // they have to take the setting from it.
        for (int k = 0; k < 3; ++k)
            Layers.push_back(Merged.NewLayer());
        for (int k = 0; k < 3; ++k)
            for (int Part = 0; Part < 8; ++Part) {
                const TColor Colour = TColor(Random() & 0xFFFFFF);
                // Runs from -10 to Side + 9, for a side of 20 from -10 to 29, so some figures are
                // cut by an edge.
                const auto Coordinate = [&](int Side) { return int(Random() % (Side + 20)) - 10; };
                const TPoint A{Coordinate(W), Coordinate(H)}, B{Coordinate(W), Coordinate(H)},
                    C{Coordinate(W), Coordinate(H)};
                // Colour and corners are drawn from Random before this loop, so Direct and layer k
                // get the same figure. Direct receives the layers' figures in the order of k.
                for (kernel::TFigureCanvas* On :
                     {static_cast<kernel::TFigureCanvas*>(&Direct), Layers[std::size_t(k)].get()}) {
                    if (Part % 2) {
                        On->Pen.Color = Colour;
                        On->MoveTo(A.X, A.Y);
                        On->LineTo(B.X, B.Y);
                    } else {
                        On->Brush.Color = Colour;
                        const TPoint Triangle[] = {A, B, C};
                        On->Polygon(Triangle);
                    }
                }
            }
        // Merging follows the same order of k, because a later layer covers an earlier one where
        // they overlap.
        for (auto& Layer : Layers)
            Merged.Merge(*Layer);
        // The layers have to be merged before smoothing ends, and it has to end before the pixels
        // are compared.
        Direct.SetAntialias(false);
        Merged.SetAntialias(false);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(Merged.Pixel(x, y), Direct.Pixel(x, y))
                    << Round << ": " << x << ", " << y;
    }
}

TEST(SmoothCanvas, TextIsWrittenOverWhatWasDrawnBeforeItAndUnderWhatComesAfter) {
    output::TRasterCanvas Picture(120, 40);
    Picture.SetAntialias(true);
    Picture.Brush.Color = kernel::clBlack;
    Picture.FillRect({0, 0, 120, 40});
    Picture.Pen.Color = kernel::clWhite;
    Picture.TextOut(5, 5, "Smooth", {}, 20);
    // The right half covered again after the text.
    Picture.Brush.Color = 0x0000FF;
    // Covers columns 60 to 119, as the right bound is not filled.
    Picture.FillRect({60, 0, 120, 40});
    Picture.SetAntialias(false);
    int Light = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            // No shade of the text may show through here. Skipping the half also keeps it out of
            // Light, since the low byte of 0x0000FF would count as light.
            if (x >= 60) {
                ASSERT_EQ(Picture.Pixel(x, y), 0x0000FFu) << x << ", " << y;
                continue;
            }
            Light += (Picture.Pixel(x, y) & 0xFF) > 128;
        }
    EXPECT_GT(Light, 20) << "the text stands white on the black drawn before it";
}

TEST(SmoothCanvas, APictureTooLargeToSmoothIsDrawnPixelForPixel) {
    output::TRasterCanvas Picture(5000, 4000);
    Picture.SetAntialias(true);
    Picture.MoveTo(0, 0);
    Picture.LineTo(4999, 1000);
    Picture.SetAntialias(false);
    // Shades along the slanted line would have added greys to the two colours.
    EXPECT_TRUE(Picture.Indexed()) << "black and white alone";
    EXPECT_EQ(Picture.Pixel(4999, 1000), kernel::clBlack);
}

TEST(SmoothCanvas, EndsFarOutsideDrawOnlyWhatCrossesThePicture) {
    output::TRasterCanvas Picture(50, 50);
    Picture.SetAntialias(true);
    // The ends are 2^32 - 1 apart, more than an int holds, so clipping cannot work with a plain
    // int difference.
    Picture.MoveTo(INT_MIN, 20);
    Picture.LineTo(INT_MAX, 20);
    Picture.MoveTo(INT_MIN, INT_MIN);
    Picture.LineTo(INT_MAX, INT_MAX);
    Picture.Brush.Color = 0x00FF00;
    const TPoint Huge[] = {{INT_MIN, 40}, {INT_MAX, 40}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    Picture.Polygon(Huge);
    // One column wide at the far left, so nothing of it reaches the picture.
    Picture.FillRect({INT_MIN, INT_MIN, INT_MIN + 1, INT_MAX});
    Picture.SetAntialias(false);
    for (int x = 0; x < 50; ++x) {
        // Row 20 lies above the polygon, which starts at row 40. Row 45 is green throughout, even
        // at 45, 45 where the diagonal ran, because the polygon was drawn later.
        EXPECT_EQ(Picture.Pixel(x, 20), kernel::clBlack) << x;
        EXPECT_EQ(Picture.Pixel(x, 45), 0x00FF00u) << x;
    }
    // The diagonal through the corners is drawn near them.
    EXPECT_GT(Ink(Picture.Pixel(10, 10)), 0.3);
    EXPECT_EQ(Picture.Pixel(30, 10), kernel::clWhite);
}

} // namespace
