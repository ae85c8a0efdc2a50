// The SVG document: every canvas line, in order, in the canvas's pixels and pen colours, each
// run of connected lines one path; texts and polygons as elements that a renderer draws where
// the raster has them.
#include "output/font.h"
#include "output_test_util.h"
#include "scenes/surface_picture.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/svg_lines.h"
#include "tests/support/temp_dir.h"
#include "wireplot/output/file.h"
#include "wireplot/output/png.h"
#include "wireplot/output/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

using namespace wireplot;

namespace {

const char* const Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"7\" height=\"3\" "
                         "viewBox=\"0 0 7 3\">\n"
                         "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
                         "<g transform=\"translate(0.5 0.5)\" stroke-width=\"1\" "
                         "stroke-linecap=\"square\" fill=\"none\">\n";

TEST(Svg, HoldsEveryLineOfBothScenesInOrderWithItsColour) {
    for (const outputtest::TScene& Scene : outputtest::Scenes()) {
        SCOPED_TRACE(Scene.Name);
        testsupport::TRecordingCanvas Recording(Scene.Width, Scene.Height);
        output::TSvgCanvas Svg(Scene.Width, Scene.Height);
        Scene.Draw(Recording);
        Scene.Draw(Svg);
        const std::string Document = Svg.Document();
        EXPECT_EQ(testsupport::SvgLines(Document), Recording.Lines);
        // A colour's stroke is set once for each run of it: the scenes draw each view in one.
        std::size_t Groups = 0;
        for (std::size_t At = Document.find("<g stroke="); At != std::string::npos;
             At = Document.find("<g stroke=", At + 1))
            ++Groups;
        EXPECT_EQ(Groups, std::string(Scene.Name).starts_with("surface") ? 4u : 9u * 3u);
        // Whole pixels a few apart: a few bytes a line.
        EXPECT_LE(double(Document.size()) / double(Recording.Lines.size()), 12.0);
    }
}

TEST(Svg, JoinsConnectedLinesIntoOnePathOfRelativeSteps) {
    output::TSvgCanvas Svg(7, 3);
    Svg.Pen.Color = kernel::clRed;
    Svg.MoveTo(1, 2);
    Svg.LineTo(3, 2);
    Svg.MoveTo(3, 2); // where the pen is: the path goes on
    Svg.LineTo(3, 0);
    Svg.LineTo(3, 0); // a dot is a step of nothing
    Svg.MoveTo(5, 5);
    Svg.LineTo(-4, 6);
    Svg.Pen.Color = kernel::clBlue;
    Svg.LineTo(0, 0);
    Svg.Brush.Color = kernel::clGreen;
    Svg.FillRect({0, 0, 2, 1});
    Svg.LineTo(1, 1);
    EXPECT_EQ(Svg.Document(), std::string(Head) +
                                  "<g stroke=\"#ff0000\">\n"
                                  "<path d=\"M1 2l2 0 0-2 0 0\"/>\n"
                                  "<path d=\"M5 5l-9 1\"/>\n"
                                  "</g>\n"
                                  "<g stroke=\"#0000ff\">\n"
                                  "<path d=\"M-4 6l4-6\"/>\n"
                                  "</g>\n"
                                  "<rect x=\"-0.5\" y=\"-0.5\" width=\"2\" height=\"1\" "
                                  "fill=\"#008000\" stroke=\"none\"/>\n"
                                  "<g stroke=\"#0000ff\">\n"
                                  "<path d=\"M0 0l1 1\"/>\n"
                                  "</g>\n"
                                  "</g>\n</svg>\n");
}

TEST(Svg, WritesNegativeAndLargeCoordinatesAndFillsAsTheyCame) {
    testsupport::TRecordingCanvas Recording(7, 3);
    output::TSvgCanvas Svg(7, 3);
    for (kernel::TCanvas* Canvas :
         {static_cast<kernel::TCanvas*>(&Recording), static_cast<kernel::TCanvas*>(&Svg)}) {
        Canvas->Pen.Color = 0x0A0B0C;
        Canvas->MoveTo(-2147483647 - 1, 2147483647);
        Canvas->LineTo(-32768, 65535);
        Canvas->Brush.Color = kernel::clFuchsia;
        Canvas->FillRect({-1, -2, 8, 4});
        Canvas->LineTo(0, 0);
        Canvas->LineTo(2147483647, -2147483647 - 1);
    }
    const std::string Document = Svg.Document();
    EXPECT_EQ(testsupport::SvgLines(Document), Recording.Lines);
    EXPECT_NE(Document.find("<path d=\"M-2147483648 2147483647l2147450880-2147418112\"/>\n"
                            "</g>\n<rect x=\"-1.5\" y=\"-2.5\" width=\"9\" height=\"6\" "
                            "fill=\"#ff00ff\" stroke=\"none\"/>\n"),
              std::string::npos)
        << Document;
}

// Written as it is drawn, the file is the document held in memory.
TEST(Svg, TheFileWrittenAsDrawnIsTheDocument) {
    testsupport::TTempDir Dir;
    const outputtest::TScene& Scene = outputtest::Scenes()[1];
    output::TSvgCanvas InMemory(Scene.Width, Scene.Height);
    Scene.Draw(InMemory);
    {
        output::TSafeFile File(Dir.File("s.svg"));
        output::TSvgCanvas Streamed(Scene.Width, Scene.Height, File);
        Scene.Draw(Streamed);
        Streamed.Finish();
        File.Commit();
    }
    std::ifstream In(Dir.File("s.svg"), std::ios::binary);
    const std::string Written((std::istreambuf_iterator<char>(In)),
                              std::istreambuf_iterator<char>());
    EXPECT_EQ(Written, InMemory.Document());
}

TEST(Svg, TextIsAnEscapedTextElementOnTheBaselineOfItsBox) {
    output::TSvgCanvas Svg(200, 100);
    Svg.Pen.Color = 0x3020A0;
    const std::string Text = "a<b & \"c\" 'd'>\xff\x01";
    const kernel::TAnchor Anchor{kernel::THorizontalAnchor::Left, kernel::TVerticalAnchor::Bottom};
    Svg.TextOut(20, 60, Text, Anchor, 12);
    // The baseline lies the face's ascent below the box's top; the group puts pixel centres at
    // whole numbers, so pixel edges are at halves.
    const output::TTextLayout Layout = output::TFont().Measure(Text, 12);
    const kernel::TTextSize Extent = Svg.TextExtent(Text, 12);
    EXPECT_EQ(Extent.Width, Layout.Width);
    EXPECT_EQ(Extent.Height, Layout.Height);
    const kernel::TRect Box = kernel::TextBox(20, 60, Extent, Anchor);
    char Element[400];
    std::snprintf(Element, sizeof Element,
                  "<text x=\"%g\" y=\"%g\" font-family=\"DejaVu Sans, sans-serif\" "
                  "font-size=\"12\" text-anchor=\"start\" fill=\"#a02030\" stroke=\"none\" "
                  "xml:space=\"preserve\">a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;"
                  "\xEF\xBF\xBD\xEF\xBF\xBD</text>\n",
                  Box.Left + Layout.Origin - 0.5, Box.Top + Layout.Ascent - 0.5);
    EXPECT_NE(Svg.Document().find(Element), std::string::npos) << Svg.Document();

    // Centre and right anchor the middle and the end of the advance.
    Svg.TextOut(100, 20, "mid", {kernel::THorizontalAnchor::Centre, kernel::TVerticalAnchor::Top},
                10);
    Svg.TextOut(100, 40, "end", {kernel::THorizontalAnchor::Right, kernel::TVerticalAnchor::Top},
                10);
    EXPECT_NE(Svg.Document().find("font-size=\"10\" text-anchor=\"middle\""), std::string::npos);
    EXPECT_NE(Svg.Document().find("<text x=\"99.5\" y=\""), std::string::npos) << Svg.Document();
}

TEST(Svg, RenderedPolygonsFillTheRastersPixelsAndTextStaysInItsBox) {
    testsupport::TTempDir Dir;
    output::TSvgCanvas Svg(80, 60);
    output::TRasterCanvas Raster(80, 60);
    const kernel::TPoint Square[] = {{5, 4}, {30, 4}, {30, 20}, {5, 20}};
    const kernel::TPoint Bow[] = {{40, 5}, {75, 25}, {75, 5}, {40, 25}}; // crossing itself
    for (kernel::TFigureCanvas* Canvas : {static_cast<kernel::TFigureCanvas*>(&Svg),
                                          static_cast<kernel::TFigureCanvas*>(&Raster)}) {
        Canvas->Brush.Color = kernel::clBlue;
        Canvas->Polygon(Square);
        Canvas->Polygon(Bow);
        Canvas->Polygon(std::span(Square, 2)); // too few points: nothing
    }
    const kernel::TAnchor Anchor{kernel::THorizontalAnchor::Centre,
                                 kernel::TVerticalAnchor::Middle};
    Svg.TextOut(40, 45, "x = 10", Anchor, 14);
    const kernel::TRect Box = kernel::TextBox(40, 45, Svg.TextExtent("x = 10", 14), Anchor);
    const std::string Path = Dir.File("figure.svg"), Png = Dir.File("figure.png");
    output::WriteFile(Path, Svg.Document());
    const auto Render =
        testsupport::RunProcess("/usr/bin/rsvg-convert", {"rsvg-convert", "-o", Png, Path});
    ASSERT_EQ(Render.Code, 0) << Render.Err;
    const outputtest::TRgbImage Image = outputtest::ReadPng(Png);
    ASSERT_EQ(Image.Width, 80);
    int Dark = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
            const kernel::TColor Pixel = Image.At(x, y);
            if (y < 30) {
                // The square's edges lie on pixel edges: exact. The bow's slanted ones are
                // antialiased, so its pixels are compared away from them.
                if (x < 35 || Pixel == kernel::clWhite || Pixel == kernel::clBlue) {
                    ASSERT_EQ(Pixel == kernel::clBlue, Raster.Pixel(x, y) == kernel::clBlue)
                        << x << ", " << y << " " << std::hex << Pixel;
                }
                continue;
            }
            const bool InBox = x >= Box.Left && x < Box.Right && y >= Box.Top && y < Box.Bottom;
            const bool IsDark = kernel::RgbOf(Pixel).G < 128;
            ASSERT_TRUE(InBox || !IsDark) << x << ", " << y;
            Dark += IsDark;
        }
    EXPECT_GT(Dark, 40);
}

} // namespace

namespace {

// Pixels of A's ink (anything darker than light grey) with ink of B within one pixel, and
// A's ink in all.
std::pair<long long, long long> InkNear(const outputtest::TRgbImage& A,
                                        const outputtest::TRgbImage& B) {
    const auto Ink = [](const outputtest::TRgbImage& I, int x, int y) {
        if (x < 0 || y < 0 || x >= I.Width || y >= I.Height) return false;
        const kernel::TRgb C = kernel::RgbOf(I.At(x, y));
        return std::min({C.R, C.G, C.B}) < 200;
    };
    long long Near = 0, All = 0;
    for (int y = 0; y < A.Height; ++y)
        for (int x = 0; x < A.Width; ++x) {
            if (!Ink(A, x, y)) continue;
            ++All;
            bool Found = false;
            for (int dy = -1; dy <= 1 && !Found; ++dy)
                for (int dx = -1; dx <= 1 && !Found; ++dx)
                    Found = Ink(B, x + dx, y + dy);
            Near += Found;
        }
    return {Near, All};
}

} // namespace

// A hidden-line mesh as a file holds only what is seen: no cell's fill, a few megabytes at a
// fine grid, and rendered it shows what the PNG shows.
TEST(Svg, AHiddenLineMeshHoldsWhatIsSeenAndRendersAsThePng) {
    input::THeightGrid Grid = outputtest::SineGrid(300);
    const scenes::TSurfaceBox Box = scenes::FitIntoBuiltInBox(Grid);
    scenes::TSurfaceRequest Mesh;
    Mesh.Fill = false;
    const scenes::TSurfaceStyle Style =
        scenes::ResolveSurfaceStyle(Mesh, true, "z = sin(3*x)*cos(2*y)");
    output::TSvgCanvas Svg(1000, 1000);
    output::TRasterCanvas Raster(1000, 1000);
    scenes::DrawSurfacePicture(Svg, Grid, Box, Style);
    scenes::DrawSurfacePicture(Raster, Grid, Box, Style);
    const std::string Document = Svg.Document();
    EXPECT_EQ(Document.find("<polygon"), std::string::npos);
    EXPECT_LE(Document.size(), 4u << 20);

    const testsupport::TTempDir Dir;
    const auto [FromSvg, FromPng] = outputtest::RenderedSvgAndPng(Document, Raster, Dir, "mesh");
    ASSERT_EQ(FromSvg.Width, 1000);
    ASSERT_EQ(FromPng.Width, 1000);
    const auto [SvgNear, SvgAll] = InkNear(FromSvg, FromPng);
    const auto [PngNear, PngAll] = InkNear(FromPng, FromSvg);
    ASSERT_GT(PngAll, 50000);
    EXPECT_GE(SvgNear * 100, SvgAll * 95) << SvgNear << " of " << SvgAll;
    EXPECT_GE(PngNear * 100, PngAll * 95) << PngNear << " of " << PngAll;
}

// Rectangles cover whole pixels: bands of a colour bar side by side render without a seam,
// each pixel the colour the raster gives it.
TEST(Svg, RectanglesSideBySideRenderAsTheRasterFillsThem) {
    output::TSvgCanvas Svg(40, 40);
    output::TRasterCanvas Raster(40, 40);
    for (kernel::TFigureCanvas* Canvas :
         {static_cast<kernel::TFigureCanvas*>(&Svg), static_cast<kernel::TFigureCanvas*>(&Raster)})
        for (int n = 0; n < 10; ++n) {
            Canvas->Brush.Color = n % 2 ? kernel::TColor(0x2040C0) : kernel::TColor(0x30A050);
            Canvas->FillRect({5, 3 + 3 * n, 30, 6 + 3 * n});
        }
    testsupport::TTempDir Dir;
    const std::string Path = Dir.File("bands.svg"), Png = Dir.File("bands.png");
    output::WriteFile(Path, Svg.Document());
    const auto Render =
        testsupport::RunProcess("/usr/bin/rsvg-convert", {"rsvg-convert", "-o", Png, Path});
    ASSERT_EQ(Render.Code, 0) << Render.Err;
    const outputtest::TRgbImage Image = outputtest::ReadPng(Png);
    ASSERT_EQ(Image.Width, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Image.At(x, y), Raster.Pixel(x, y)) << x << ", " << y;
}

// A filled surface of a fine grid as a file holds what the page can show: far fewer polygons
// than cells, a few megabytes, and rendered (smoothed, so that a seam between neighbours would
// show) it has the PNG's colours.
TEST(Svg, AFilledSurfaceOfAFineGridHoldsWhatIsSeenAndRendersAsThePng) {
    input::THeightGrid Grid = outputtest::SineGrid(600);
    const scenes::TSurfaceBox Box = scenes::FitIntoBuiltInBox(Grid);
    const scenes::TSurfaceStyle Style =
        scenes::ResolveSurfaceStyle({}, true, "z = sin(3*x)*cos(2*y)");
    ASSERT_TRUE(Style.Fill);
    output::TSvgCanvas Svg(700, 700);
    output::TRasterCanvas Raster(700, 700);
    scenes::DrawSurfacePicture(Svg, Grid, Box, Style);
    scenes::DrawSurfacePicture(Raster, Grid, Box, Style);
    const std::string Document = Svg.Document();
    std::size_t Polygons = 0;
    for (std::size_t At = Document.find("<polygon"); At != std::string::npos;
         At = Document.find("<polygon", At + 1))
        ++Polygons;
    EXPECT_GT(Polygons, 1000u);
    EXPECT_LT(Polygons, 599u * 599u / 10u);
    EXPECT_LE(Document.size(), 6u << 20);

    const testsupport::TTempDir Dir;
    const auto [FromSvg, FromPng] = outputtest::RenderedSvgAndPng(Document, Raster, Dir, "fill");
    ASSERT_EQ(FromSvg.Width, 700);
    ASSERT_EQ(FromPng.Width, 700);
    for (const auto& [One, Other] :
         {std::pair{&FromSvg, &FromPng}, std::pair{&FromPng, &FromSvg}}) {
        const auto [Agree, All] = outputtest::ColoursAgree(*One, *Other, 16);
        ASSERT_GT(All, 60000);
        EXPECT_GE(Agree * 100, All * 95) << Agree << " of " << All;
    }
}
