// The palette raster draws the window bitmap's lines, fills and end points; lines far outside
// the picture are clipped before any stepping. Polygons fill by the pixel-centre rule, text
// stays in its box, and colours past a palette's 256 are kept.
#include "wireplot/output/raster.h"

#include "output/font.h"
#include "wireplot/output/file.h"
#include "wireplot/output/layer.h"
#include "wireplot/output/svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

using namespace wireplot;

namespace {

using wireplot::kernel::TColor;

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

// A mesh's lines lie inside the picture, ends included, and take a shorter way there.
TEST(RasterCanvas, LinesWithBothEndsInsideAreTheWindowBitmaps) {
    std::mt19937 Random(2026);
    for (int Round = 0; Round < 300; ++Round) {
        const int W = 1 + Random() % 40, H = 1 + Random() % 40;
        output::TRasterCanvas Raster(W, H);
        TReference Ref(W, H);
        std::uniform_int_distribution<int> X(0, W - 1), Y(0, H - 1), Short(-3, 3);
        int PenX = X(Random), PenY = Y(Random);
        Raster.MoveTo(PenX, PenY);
        for (int i = 0; i < 40; ++i) {
            const TColor C = (Random() % 4) * 0x3F1F0F;
            // Long lines, and the short ones of a fine mesh, a pixel or two apart.
            int ToX = i % 2 ? X(Random) : PenX + Short(Random);
            int ToY = i % 3 ? Y(Random) : PenY + Short(Random);
            ToX = std::clamp(ToX, 0, W - 1), ToY = std::clamp(ToY, 0, H - 1);
            Raster.Pen.Color = C;
            Raster.LineTo(ToX, ToY);
            Ref.Line(PenX, PenY, ToX, ToY, C);
            PenX = ToX;
            PenY = ToY;
        }
        SCOPED_TRACE(testing::Message() << W << "x" << H << " round " << Round);
        ExpectSame(Raster, Ref, "lines inside");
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

TEST(RasterCanvas, KeepsAPaletteUpTo256ColoursAndEachPixelsColourPastThem) {
    output::TRasterCanvas Raster(300, 2);
    const auto ColourOf = [](int i) { return static_cast<TColor>(0x010000u * (i + 1) + i / 200); };
    for (int i = 0; i < 300; ++i) {
        Raster.Pen.Color = ColourOf(i);
        Raster.MoveTo(i, 0);
        Raster.LineTo(i, 0);
        if (i == 254) {
            EXPECT_TRUE(Raster.Indexed());
            EXPECT_EQ(Raster.Palette().size(), 256u);
        }
    }
    EXPECT_FALSE(Raster.Indexed());
    Raster.Brush.Color = 0x123456;
    Raster.FillRect({10, 1, 20, 2});
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(Raster.Pixel(i, 0), ColourOf(i)) << i;
        ASSERT_EQ(Raster.Pixel(i, 1), i >= 10 && i < 20 ? 0x123456u : kernel::clWhite) << i;
    }
}

// Part of a picture drawn apart, on a layer, and merged gives the pixels, the palette in its
// order and the pen that drawing on the picture itself gives, over whatever it already held.
TEST(PixelLayer, MergedIsWhatDrawingOnThePictureGives) {
    std::mt19937 Random(31);
    const auto Draw = [](kernel::TFigureCanvas& C, unsigned Seed, int Colours, TColor Base) {
        std::mt19937 R(Seed);
        const kernel::TRect Box = C.ClipRect();
        std::uniform_int_distribution<int> X(-20, Box.Right + 20), Y(-20, Box.Bottom + 20);
        for (int i = 0; i < 60; ++i) {
            const TColor Colour = Base + static_cast<TColor>(R() % unsigned(Colours)) * 0x010101u;
            C.Pen.Color = Colour;
            C.Brush.Color = Colour ^ 0x00FF00u;
            switch (R() % 4) {
            case 0:
                C.MoveTo(X(R), Y(R));
                break;
            case 1:
                C.LineTo(X(R), Y(R));
                break;
            case 2:
                C.FillRect({X(R), Y(R), X(R), Y(R)});
                break;
            default: {
                const kernel::TPoint P[] = {{X(R), Y(R)}, {X(R), Y(R)}, {X(R), Y(R)}, {X(R), Y(R)}};
                C.Polygon(P);
            }
            }
        }
    };
    for (int Round = 0; Round < 60; ++Round) {
        const int W = 1 + int(Random() % 150), H = 1 + int(Random() % 150);
        // Few colours, or so many that the palette overflows while the layer goes on.
        const int Colours = Round % 3 == 0 ? 250 : 5;
        SCOPED_TRACE(testing::Message() << W << "x" << H << " round " << Round);
        output::TRasterCanvas Direct(W, H), Merged(W, H);
        const unsigned Before = Random(), Apart = Random();
        Draw(Direct, Before, 8, 0x000010);
        Draw(Merged, Before, 8, 0x000010);
        const std::unique_ptr<kernel::TFigureCanvas> Layer = Merged.NewLayer();
        // A layer's pen starts at the corner.
        Direct.MoveTo(0, 0);
        Draw(*Layer, Apart, Colours, 0x100000);
        Draw(Direct, Apart, Colours, 0x100000);
        Merged.Merge(*Layer);
        for (output::TRasterCanvas* C : {&Direct, &Merged}) {
            C->Pen.Color = 0xABCDEF;
            C->LineTo(W / 2, H / 2);
        }
        ASSERT_EQ(Merged.Indexed(), Direct.Indexed());
        EXPECT_EQ(Merged.Palette(), Direct.Palette());
        EXPECT_EQ(Merged.Pixels(), Direct.Pixels());
        EXPECT_EQ(Merged.Colours(), Direct.Colours());
    }
    output::TRasterCanvas Picture(10, 10);
    output::TPixelLayer Layer(10, 10), Other(10, 11);
    EXPECT_THROW(Layer.TextOut(0, 0, "a", {}, 10), std::logic_error);
    EXPECT_THROW(Picture.Merge(Other), std::invalid_argument);
    // A page of a file keeps no pixels: no layers, and nothing merged in silence.
    output::TSvgCanvas Page(10, 10);
    EXPECT_EQ(Page.NewLayer(), nullptr);
    EXPECT_THROW(Page.Merge(Layer), std::logic_error);
}

// Which pixels a polygon fills, pixel by pixel: the centre (x + 1/2, y + 1/2) counts as inside
// when the edges strictly left of it wind around it. Doubled coordinates keep it in integers.
std::vector<bool> ReferenceFill(const std::vector<kernel::TPoint>& P, int W, int H) {
    std::vector<bool> Inside(std::size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const __int128 Cx = 2LL * x + 1, Cy = 2LL * y + 1;
            int Winding = 0;
            for (std::size_t i = 0; i < P.size(); ++i) {
                kernel::TPoint A = P[i], B = P[(i + 1) % P.size()];
                int Direction = 1;
                if (A.Y > B.Y) {
                    std::swap(A, B);
                    Direction = -1;
                }
                if (!(2LL * A.Y <= Cy && Cy < 2LL * B.Y)) continue;
                // The centre strictly right of the downward edge A -> B.
                const __int128 Side = (Cx - 2LL * A.X) * (__int128(B.Y) - A.Y) -
                                      (Cy - 2LL * A.Y) * (__int128(B.X) - A.X);
                if (Side > 0) Winding += Direction;
            }
            Inside[std::size_t(y) * W + x] = Winding != 0;
        }
    return Inside;
}

void ExpectFill(const std::vector<kernel::TPoint>& P, int W, int H, const char* What) {
    output::TRasterCanvas Raster(W, H);
    Raster.Brush.Color = kernel::clRed;
    Raster.Polygon(P);
    const std::vector<bool> Inside = ReferenceFill(P, W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(Raster.Pixel(x, y),
                      Inside[std::size_t(y) * W + x] ? kernel::clRed : kernel::clWhite)
                << What << " at " << x << ", " << y;
}

TEST(RasterPolygon, FillsThePixelsWhoseCentresLieInsideWithNonzeroWinding) {
    std::mt19937 Random(2024);
    for (int Round = 0; Round < 300; ++Round) {
        // Convex, concave and self-crossing, inside and across every edge of the picture.
        const int W = 1 + Random() % 30, H = 1 + Random() % 30;
        std::uniform_int_distribution<int> X(-10, W + 10), Y(-10, H + 10);
        std::vector<kernel::TPoint> P(3 + Random() % 5);
        for (kernel::TPoint& Point : P)
            Point = {X(Random), Y(Random)};
        ExpectFill(P, W, H, "random polygon");
    }
    const int Big = 2'000'000'000;
    ExpectFill({{-Big, -Big}, {Big, -7}, {-3, Big}}, 20, 20, "far corners");
    ExpectFill({{INT_MIN, 5}, {INT_MAX, 6}, {10, INT_MAX}}, 20, 20, "int's ends");
    ExpectFill({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}, 12, 12,
               "a square wound twice");
}

TEST(RasterPolygon, ARectanglesCornersFillWhatFillRectFillsAndSharedEdgesSplitExactly) {
    output::TRasterCanvas Poly(20, 20), Rect(20, 20);
    Poly.Brush.Color = Rect.Brush.Color = kernel::clBlue;
    const kernel::TPoint Corners[] = {{3, 4}, {15, 4}, {15, 11}, {3, 11}};
    Poly.Polygon(Corners);
    Rect.FillRect({3, 4, 15, 11});
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(Poly.Pixel(x, y), Rect.Pixel(x, y)) << x << ", " << y;

    // Two triangles on one diagonal through pixel centres: every pixel of the square once.
    for (const bool RedFirst : {true, false}) {
        output::TRasterCanvas Raster(12, 12);
        const kernel::TPoint Upper[] = {{0, 0}, {10, 0}, {0, 10}};
        const kernel::TPoint Lower[] = {{10, 0}, {10, 10}, {0, 10}};
        const auto Fill = [&](TColor C, std::span<const kernel::TPoint> P) {
            Raster.Brush.Color = C;
            Raster.Polygon(P);
        };
        // The lower one is filled in an odd colour first to see whether the other covers it.
        if (RedFirst) Fill(kernel::clRed, Upper);
        Fill(kernel::clGreen, Lower);
        if (!RedFirst) Fill(kernel::clRed, Upper);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                // A centre (x + 1/2, y + 1/2) on the diagonal x + y = 9 goes to the upper one,
                // whose inside lies left of it.
                const TColor Want = x >= 10 || y >= 10 ? kernel::clWhite
                                    : x + y <= 9       ? kernel::clRed
                                                       : kernel::clGreen;
                ASSERT_EQ(Raster.Pixel(x, y), Want) << x << ", " << y << " red first " << RedFirst;
            }
    }
}

TEST(RasterText, InksOnlyInsideTheBoxTextExtentReportsWhereverTheAnchorPutsIt) {
    using H = kernel::THorizontalAnchor;
    using V = kernel::TVerticalAnchor;
    for (const H Horizontal : {H::Left, H::Centre, H::Right})
        for (const V Vertical : {V::Top, V::Middle, V::Bottom}) {
            SCOPED_TRACE(testing::Message() << int(Horizontal) << ", " << int(Vertical));
            output::TRasterCanvas Raster(120, 60);
            Raster.Pen.Color = kernel::clBlack;
            const kernel::TAnchor Anchor{Horizontal, Vertical};
            const kernel::TTextSize Extent = Raster.TextExtent("Tjg-1.5", 16);
            Raster.TextOut(60, 30, "Tjg-1.5", Anchor, 16);
            const kernel::TRect Box = kernel::TextBox(60, 30, Extent, Anchor);
            int Dark = 0, Columns = 0;
            std::vector<bool> InkedRows(60);
            for (int x = 0; x < 120; ++x) {
                bool Inked = false;
                for (int y = 0; y < 60; ++y) {
                    const bool IsDark = kernel::RgbOf(Raster.Pixel(x, y)).G < 128;
                    const bool InBox =
                        x >= Box.Left && x < Box.Right && y >= Box.Top && y < Box.Bottom;
                    ASSERT_TRUE(InBox || Raster.Pixel(x, y) == kernel::clWhite) << x << ", " << y;
                    Dark += IsDark;
                    Inked = Inked || IsDark;
                    if (IsDark) InkedRows[y] = true;
                }
                Columns += Inked;
            }
            // Seven glyphs of a 16-pixel face: a real font, not a few stray pixels.
            EXPECT_GT(Dark, 80);
            EXPECT_GT(Columns, Extent.Width * 2 / 3);
            // From the capital's top to the descenders' ends: the box's height, nearly.
            EXPECT_GE(std::count(InkedRows.begin(), InkedRows.end(), true), Extent.Height - 5);
            EXPECT_GE(Extent.Height, 16);
            EXPECT_LE(Extent.Height, 20);
            // Antialiasing in 16 steps over white: the palette keeps black, white and the greys.
            EXPECT_TRUE(Raster.Indexed());
            EXPECT_LE(Raster.Palette().size(), 17u);
        }
}

TEST(RasterText, MeasuresLongerTextsWiderAndNothingForEmptyTextsOrNoSize) {
    output::TRasterCanvas Raster(10, 10);
    const kernel::TTextSize One = Raster.TextExtent("8", 20), Three = Raster.TextExtent("888", 20);
    EXPECT_GT(One.Width, 5);
    EXPECT_GE(Three.Width, 3 * One.Width - 2);
    EXPECT_GT(Raster.TextExtent("888", 40).Width, Three.Width);
    EXPECT_EQ(Raster.TextExtent("", 20).Width, 0);
    EXPECT_EQ(Raster.TextExtent("888", 0).Height, 0);
    // Bytes that are not UTF-8 measure as a mark each, and draw without harm.
    EXPECT_GT(Raster.TextExtent("\xff\xc0", 20).Width, 0);
    Raster.TextOut(-5, 5, "\xff\xc0\xe2\x82", {}, 20);
    Raster.TextOut(INT_MAX, INT_MIN, "far away", {}, 20);
}

TEST(RasterText, AMissingFontIsAnErrorThatNamesIt) {
    try {
        output::TFont Font("/no/such/font.ttf");
        FAIL() << "no error";
    } catch (const output::EOutput& E) {
        EXPECT_NE(std::string(E.what()).find("/no/such/font.ttf"), std::string::npos) << E.what();
        EXPECT_NE(std::string(E.what()).find("fonts-dejavu-core"), std::string::npos) << E.what();
    }
}

} // namespace

// Text is shaped: a right-to-left script runs from the right, a joined one takes the forms its
// letters have within a word, and Latin text keeps the advances of its characters.
TEST(RasterText, RightToLeftAndJoinedScriptsAreShaped) {
    output::TFont Font;
    const auto Glyphs = [&](std::string_view Text) {
        std::vector<output::TPlacedGlyph> All;
        Font.Place(Text, 40, [&](output::TPlacedGlyph G) { All.push_back(G); });
        return All;
    };
    // Hebrew alef, bet: the first character lies right of the second.
    const auto Hebrew = Glyphs("\xD7\x90\xD7\x91");
    ASSERT_EQ(Hebrew.size(), 2u);
    EXPECT_EQ(Hebrew[0].Code, U'\u05D1');
    EXPECT_EQ(Hebrew[1].Code, U'\u05D0');
    EXPECT_LT(Hebrew[0].PenX, Hebrew[1].PenX);
    // Arabic beh alone, and three behs joined: the joined ones are other glyphs.
    const auto Alone = Glyphs("\xD8\xA8");
    const auto Joined = Glyphs("\xD8\xA8\xD8\xA8\xD8\xA8");
    ASSERT_EQ(Alone.size(), 1u);
    ASSERT_EQ(Joined.size(), 3u);
    for (const output::TPlacedGlyph& G : Joined) {
        EXPECT_EQ(G.Code, U'\u0628');
        EXPECT_NE(G.Glyph, Alone[0].Glyph);
    }
    EXPECT_NE(Joined[0].Glyph, Joined[2].Glyph); // the word's last letter and its first
    // Mixed directions in the order a reader sees them: a right-to-left word inside a
    // left-to-right line, and a left-to-right word or number inside a right-to-left one.
    const struct {
        const char* Text;
        std::u32string Shown;
    } Mixed[] = {
        {"ab \xD7\x90\xD7\x91 cd", U"ab \u05D1\u05D0 cd"},
        {"\xD7\x90\xD7\x91 ab", U"ab \u05D1\u05D0"},
        {"\xD7\x90 12 \xD7\x91", U"\u05D1 12 \u05D0"},
        {"h (\xD7\x90\xD7\x91)", U"h (\u05D1\u05D0)"},
    };
    for (const auto& [Text, Shown] : Mixed) {
        std::u32string Seen;
        int Last = -1;
        for (const output::TPlacedGlyph& G : Glyphs(Text)) {
            Seen.push_back(G.Code);
            EXPECT_GE(G.PenX, Last) << Text;
            Last = G.PenX;
        }
        EXPECT_TRUE(Seen == Shown) << Text;
    }
    // Latin: "AV" is as wide as "A" and "V" apart, and left to right.
    const auto Latin = Glyphs("AV");
    ASSERT_EQ(Latin.size(), 2u);
    EXPECT_EQ(Latin[0].Code, U'A');
    EXPECT_EQ(Latin[1].PenX, Font.Measure("A", 40).Advance);
    EXPECT_EQ(Font.Measure("AV", 40).Advance,
              Font.Measure("A", 40).Advance + Font.Measure("V", 40).Advance);
}

// What the main face lacks is drawn from a face that fontconfig finds for it (the test machine
// has fonts-droid-fallback, fonts-lohit-deva and fonts-symbola), in its place among the rest;
// what no face has is the main face's replacement mark, standing for what was written.
TEST(RasterText, CharactersTheMainFaceLacksComeFromAFallbackFace) {
    output::TFont Font;
    const auto Glyphs = [&](std::string_view Text) {
        std::vector<output::TPlacedGlyph> All;
        Font.Place(Text, 40, [&](output::TPlacedGlyph G) { All.push_back(G); });
        return All;
    };
    const auto Latin = Glyphs("ab");
    ASSERT_EQ(Latin.size(), 2u);
    EXPECT_EQ(Latin[0].Face, 0u);
    EXPECT_EQ(Latin[0].Text, "a");
    // a, Han, b: three faces' glyphs left to right, the Han one its own character.
    const auto Mixed = Glyphs("a\xE6\xBC\xA2"
                              "b");
    ASSERT_EQ(Mixed.size(), 3u);
    EXPECT_EQ(Mixed[0].Face, 0u);
    EXPECT_NE(Mixed[1].Face, 0u);
    EXPECT_EQ(Mixed[1].Code, U'\u6F22');
    EXPECT_EQ(Mixed[1].Text, "\xE6\xBC\xA2");
    EXPECT_EQ(Mixed[2].Face, 0u);
    EXPECT_LT(Mixed[0].PenX, Mixed[1].PenX);
    EXPECT_GE(Mixed[2].PenX - Mixed[1].PenX, 30); // a Han character is about an em wide
    // Devanagari and a symbol past the first plane, each from a face other than the main one.
    for (const std::string_view Text :
         {std::string_view("\xE0\xA4\xA8\xE0\xA4\xAE"), std::string_view("\xF0\x9F\x9A\x80")}) {
        const auto Placed = Glyphs(Text);
        ASSERT_FALSE(Placed.empty()) << Text;
        for (const output::TPlacedGlyph& G : Placed) {
            EXPECT_NE(G.Face, 0u) << Text;
            EXPECT_NE(G.Code, U'\uFFFD') << Text;
        }
    }
    // A noncharacter no face has: the replacement mark, reading as what was written.
    const auto None = Glyphs("\xF4\x8F\xBF\xBD");
    ASSERT_EQ(None.size(), 1u);
    EXPECT_EQ(None[0].Face, 0u);
    EXPECT_EQ(None[0].Code, U'\uFFFD');
    EXPECT_EQ(None[0].Text, "\xF4\x8F\xBF\xBD");
    // A base and a mark the face sets on it: the base stands for both, the mark for nothing.
    const auto Marked = Glyphs("x\xCC\x8A");
    ASSERT_EQ(Marked.size(), 2u);
    EXPECT_EQ(Marked[0].Text, "x\xCC\x8A");
    EXPECT_EQ(Marked[1].Text, "");
    // The Han text is drawn: its ink differs from the replacement mark's.
    output::TRasterCanvas Han(80, 60), Mark(80, 60);
    Han.TextOut(10, 10, "\xE6\xBC\xA2", {}, 40);
    Mark.TextOut(10, 10, "\xEF\xBF\xBD", {}, 40);
    int Differ = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            Differ += Han.Pixel(x, y) != Mark.Pixel(x, y);
    EXPECT_GT(Differ, 100);
}
