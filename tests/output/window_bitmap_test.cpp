// The headless raster and its PNG file against the window's bitmap: the same pixels, polygons
// included; text in the bitmap and on a painter's page stays inside its box.
#include "platform/bitmap.h"
#include "platform/painter_canvas.h"
#include "platform/printer.h"
#include "scenes/spheres.h"
#include "scenes/surface.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "wireplot/output/png.h"
#include "wireplot/output/raster.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace wireplot;

namespace {

void ExpectSamePixels(const output::TRasterCanvas& Raster, const QImage& Bitmap) {
    // A failed ASSERT returns from this function alone, so callers that loop have to ask
    // HasFatalFailure. The sizes come first because the loops below use the bitmap's bounds to
    // index the raster.
    ASSERT_EQ(Bitmap.width(), Raster.Width());
    ASSERT_EQ(Bitmap.height(), Raster.Height());
    // The two sides store colours differently, so the raster's value goes through ToRgb before the
    // comparison.
    for (int y = 0; y < Bitmap.height(); ++y)
        for (int x = 0; x < Bitmap.width(); ++x)
            ASSERT_EQ(Bitmap.pixel(x, y), platform::ToRgb(Raster.Pixel(x, y))) << x << ", " << y;
}

struct TCase {
    const char* Name;
    // Takes the base canvas, so one entry can draw on the raster and on the bitmap alike.
    std::function<void(kernel::TCanvas&)> Draw;
    int Width, Height;
};

// The wide and the tall entries catch width and height being exchanged, which square pictures
// would hide.
const TCase Scenes[] = {
    {"spheres", [](kernel::TCanvas& C) { scenes::DrawSpheres(C); }, 360, 360},
    {"spheres small", [](kernel::TCanvas& C) { scenes::DrawSpheres(C); }, 224, 224},
    {"surface", [](kernel::TCanvas& C) { scenes::DrawSurface(C); }, 400, 400},
    {"spheres wide", [](kernel::TCanvas& C) { scenes::DrawSpheres(C); }, 1000, 617},
    {"surface tall", [](kernel::TCanvas& C) { scenes::DrawSurface(C); }, 150, 900},
};

TEST(WindowBitmap, RasterHasTheBitmapsPixelsForBothScenes) {
    for (const TCase& C : Scenes) {
        SCOPED_TRACE(C.Name);
        output::TRasterCanvas Raster(C.Width, C.Height);
        platform::TBitmap Bitmap(C.Width, C.Height);
        C.Draw(Raster);
        C.Draw(Bitmap.Canvas());
        ExpectSamePixels(Raster, Bitmap.Image());
    }
}

TEST(WindowBitmap, RasterHasTheBitmapsPixelsForRandomLinesAndFills) {
    std::mt19937 Random(2024);
    for (int Round = 0; Round < 200; ++Round) {
        // Sides run from 1 to 120, so pictures one pixel wide or high occur too.
        const int W = 1 + Random() % 120, H = 1 + Random() % 120;
        SCOPED_TRACE(testing::Message() << W << "x" << H << " round " << Round);
        output::TRasterCanvas Raster(W, H);
        platform::TBitmap Bitmap(W, H);
        // Mostly near the picture; sometimes far out, where the bitmap still steps quickly
        // enough because it stops at the far edge.
        std::uniform_int_distribution<int> Near(-150, 270), Far(-100000, 100000);
        for (int i = 0; i < 40; ++i) {
            // True for i = 0, 9, 18, 27 and 36. Such a figure starts far out in X and ends far out
            // in Y, so a line crosses the picture's surroundings at a slant.
            const bool Wide = i % 9 == 0;
            const int X0 = Wide ? Far(Random) : Near(Random), Y0 = Near(Random);
            const int X1 = Near(Random), Y1 = Wide ? Far(Random) : Near(Random);
            // One of six colours, from 0 to 0xFFAA55. The brush below flips the low four bits of
            // each byte, so it differs from the pen and a fill drawn with the wrong one is
            // noticed.
            const kernel::TColor Colour = (Random() % 6) * 0x332211;
            for (kernel::TCanvas* Canvas : {static_cast<kernel::TCanvas*>(&Raster),
                                            static_cast<kernel::TCanvas*>(&Bitmap.Canvas())}) {
                Canvas->Pen.Color = Colour;
                Canvas->Brush.Color = Colour ^ 0x0F0F0F;
                // Holds for i = 5, 18 and 31, and 18 is a far one as well. The corners are not
                // sorted, so X0 may exceed X1 or Y0 exceed Y1, and both canvases must treat such a
                // rectangle alike.
                if (i % 13 == 5) {
                    Canvas->FillRect({X0, Y0, X1, Y1});
                } else {
                    Canvas->MoveTo(X0, Y0);
                    Canvas->LineTo(X1, Y1);
                }
            }
        }
        ExpectSamePixels(Raster, Bitmap.Image());
        // Without this, the remaining rounds would go on after a mismatch and bury the first one.
        if (HasFatalFailure()) return;
    }
}

// Smoothed, the window shows what the PNG holds: a scene on the canvas and one on a layer.
TEST(WindowBitmap, SmoothedHasTheRastersPixels) {
    output::TRasterCanvas Raster(300, 200);
    platform::TBitmap Bitmap(300, 200);
    for (kernel::TFigureCanvas* Canvas : {static_cast<kernel::TFigureCanvas*>(&Raster),
                                          static_cast<kernel::TFigureCanvas*>(&Bitmap.Canvas())}) {
        // Each canvas goes through the whole sequence on its own: smooth, draw, make a layer,
        // merge it, stop smoothing. The layer is made and merged while smoothing is on, and the
        // pixels are compared after it has ended for both.
        Canvas->SetAntialias(true);
        scenes::DrawSpheres(*Canvas);
        const std::unique_ptr<kernel::TFigureCanvas> Layer = Canvas->NewLayer();
        Layer->Brush.Color = 0x40A0E0;
        const kernel::TPoint Triangle[] = {{10, 190}, {290, 120}, {150, 20}};
        Layer->Polygon(Triangle);
        scenes::DrawSurface(*Layer);
        Canvas->Merge(*Layer);
        Canvas->SetAntialias(false);
    }
    ExpectSamePixels(Raster, Bitmap.Image());
}

// A drawing under way shows what it has smoothed so far, and showing it changes nothing of
// the finished picture: two slanted lines that share pixels mix as if drawn at once.
TEST(WindowBitmap, ShowingASmoothedDrawingUnderWayLeavesItsPixelsAsDrawnAtOnce) {
    const auto Draw = [](platform::TBitmap& Bitmap, bool Look) {
        platform::TBitmapCanvas& C = Bitmap.Canvas();
        C.SetAntialias(true);
        C.MoveTo(2, 2);
        C.LineTo(60, 19);
        if (Look) {
            // Row 10 is where the first line passes column 30: 2 + 17 * 28 / 58 is about 10.2. The
            // shown copy has its ink there, while the bitmap's own image stays white until
            // smoothing is switched off.
            const QImage Shown = C.Shown();
            EXPECT_NE(Shown.pixel(30, 10), QColor(Qt::white).rgb());
            EXPECT_EQ(Bitmap.Image().pixel(30, 10), QColor(Qt::white).rgb());
        }
        // One row below the first line, so slanted shades of both fall on common pixels. Had
        // looking laid the first line into the bitmap for good, those pixels would mix
        // differently.
        C.MoveTo(2, 3);
        C.LineTo(60, 20);
        C.SetAntialias(false);
    };
    platform::TBitmap Once(64, 24), Looked(64, 24);
    Draw(Once, false);
    Draw(Looked, true);
    EXPECT_TRUE(Once.Image() == Looked.Image());
}

// A scene drawn on a layer of the bitmap and merged over another has the pixels of drawing
// both on the raster.
TEST(WindowBitmap, ALayerMergedHasTheRastersPixels) {
    output::TRasterCanvas Raster(400, 400);
    platform::TBitmap Bitmap(400, 400);
    scenes::DrawSpheres(Raster);
    scenes::DrawSurface(Raster);
    scenes::DrawSpheres(Bitmap.Canvas());
    // The layer is made after the spheres are drawn but receives the surface alone. Merging must
    // therefore leave the spheres standing wherever the surface drew nothing.
    const std::unique_ptr<kernel::TFigureCanvas> Layer = Bitmap.Canvas().NewLayer();
    scenes::DrawSurface(*Layer);
    Bitmap.Canvas().Merge(*Layer);
    ExpectSamePixels(Raster, Bitmap.Image());
}

TEST(WindowBitmap, PngFileHasTheBitmapsPixels) {
    testsupport::TTempDir Dir;
    for (const TCase& C : Scenes) {
        SCOPED_TRACE(C.Name);
        output::TRasterCanvas Raster(C.Width, C.Height);
        platform::TBitmap Bitmap(C.Width, C.Height);
        C.Draw(Raster);
        C.Draw(Bitmap.Canvas());
        // Every scene writes to the same path, so each commit has to replace the file of the scene
        // before.
        const std::string Path = Dir.File("picture.png");
        output::TSafeFile File(Path);
        output::WritePng(Raster, File);
        // The file has to be committed before it is read back under its final name.
        File.Commit();
        // QImage's comparison also looks at the format, so the decoded file is converted first. A
        // file that cannot be read gives a null image, which fails the comparison.
        const QImage Read =
            QImage(QString::fromStdString(Path)).convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(Read == Bitmap.Image());
    }
}

TEST(WindowBitmap, PolygonsFillTheRastersPixels) {
    std::mt19937 Random(77);
    for (int Round = 0; Round < 200; ++Round) {
        const int W = 1 + Random() % 40, H = 1 + Random() % 40;
        SCOPED_TRACE(testing::Message() << W << "x" << H << " round " << Round);
        output::TRasterCanvas Raster(W, H);
        platform::TBitmap Bitmap(W, H);
        std::uniform_int_distribution<int> X(-10, W + 10), Y(-10, H + 10);
        // Three to six corners in random order, up to ten pixels outside, so many of the outlines
        // cross themselves and test the fill rule as well as the edges.
        std::vector<kernel::TPoint> P(3 + Random() % 4);
        for (kernel::TPoint& Point : P)
            Point = {X(Random), Y(Random)};
        // Every fourth a triangle with an edge through pixel centres, where the rule decides.
        if (Round % 4 == 0) P = {{0, 0}, {2 * (W / 2), 0}, {0, 2 * (H / 2)}};
        // The doubled halves make both legs even, so the slanted edge meets a whole pixel at its
        // middle: 7 x 10 gives legs of 6 and 10 and an edge through 3, 5. With a side of 1 a leg
        // is 0 and the triangle collapses to a line or a point.
        for (kernel::TFigureCanvas* Canvas :
             {static_cast<kernel::TFigureCanvas*>(&Raster),
              static_cast<kernel::TFigureCanvas*>(&Bitmap.Canvas())}) {
            Canvas->Brush.Color = kernel::clPurple;
            Canvas->Polygon(P);
        }
        ExpectSamePixels(Raster, Bitmap.Image());
        if (HasFatalFailure()) return;
    }
}

TEST(WindowBitmap, TextInksOnlyInsideItsBoxAtAnyPixelRatio) {
    for (const double Ratio : {1.0, 2.0}) {
        SCOPED_TRACE(Ratio);
        platform::TBitmap Bitmap(160, 60, Ratio);
        kernel::TFigureCanvas& Canvas = Bitmap.Canvas();
        const kernel::TAnchor Anchor{kernel::THorizontalAnchor::Right,
                                     kernel::TVerticalAnchor::Middle};
        // Measured before anything is drawn; the box below is built from this extent, so the test
        // ties TextExtent to what TextOut inks. The lower bounds keep an empty extent from
        // passing.
        const kernel::TTextSize Extent = Canvas.TextExtent("y = -2.5", 18);
        EXPECT_GE(Extent.Height, 18);
        EXPECT_GT(Extent.Width, 40);
        Canvas.TextOut(150, 30, "y = -2.5", Anchor, 18);
        const kernel::TRect Box = kernel::TextBox(150, 30, Extent, Anchor);
        int Dark = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 160; ++x) {
                // The box is compared with bitmap pixels unscaled at both ratios, so the text must
                // be laid out in those same pixels.
                const QRgb Pixel = Bitmap.Image().pixel(x, y);
                const bool InBox = x >= Box.Left && x < Box.Right && y >= Box.Top && y < Box.Bottom;
                // Outside the box even a faint shade fails, whereas Dark counts strongly inked
                // pixels and so shows that the text was really drawn.
                ASSERT_TRUE(InBox || Pixel == qRgb(255, 255, 255)) << x << ", " << y;
                Dark += qGreen(Pixel) < 128;
            }
        EXPECT_GT(Dark, 60);
    }
}

TEST(PainterCanvas, FillsPolygonsAsTheRasterAndKeepsTextInItsBox) {
    QImage Image(120, 80, QImage::Format_RGB32);
    Image.fill(Qt::white);
    output::TRasterCanvas Raster(120, 80);
    {
        QPainter Painter(&Image);
        platform::TPainterCanvas Canvas(Painter, Image.size(), 1);
        // The kite ends at row 35 and the text stands on row 79, so row 40 parts the two checks
        // below.
        const kernel::TPoint Kite[] = {{10, 5}, {60, 20}, {30, 35}, {0, 30}};
        for (kernel::TFigureCanvas* C : {static_cast<kernel::TFigureCanvas*>(&Raster),
                                         static_cast<kernel::TFigureCanvas*>(&Canvas)}) {
            C->Brush.Color = kernel::clGreen;
            C->Polygon(Kite);
        }
        // The text goes to the painter's canvas alone; the raster serves as the model for the
        // polygon.
        Canvas.Pen.Color = kernel::clBlue;
        Canvas.TextOut(60, 79, "Title",
                       {kernel::THorizontalAnchor::Centre, kernel::TVerticalAnchor::Bottom}, 20);
        const kernel::TRect Box =
            kernel::TextBox(60, 79, Canvas.TextExtent("Title", 20),
                            {kernel::THorizontalAnchor::Centre, kernel::TVerticalAnchor::Bottom});
        // The painter is ended before the image is read, so that all it drew has arrived there.
        Painter.end();
        int Inked = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x) {
                const QRgb Pixel = Image.pixel(x, y);
                // Equality with the raster, which has no text, also shows that no text reaches
                // this half.
                if (y < 40) {
                    ASSERT_EQ(Pixel, platform::ToRgb(Raster.Pixel(x, y))) << x << ", " << y;
                    continue;
                }
                const bool InBox = x >= Box.Left && x < Box.Right && y >= Box.Top && y < Box.Bottom;
                ASSERT_TRUE(InBox || Pixel == qRgb(255, 255, 255)) << x << ", " << y;
                // Any shade counts here, not just dark ones as for the bitmap's text.
                Inked += Pixel != qRgb(255, 255, 255);
            }
        EXPECT_GT(Inked, 40);
    }
}

TEST(PainterCanvas, ThePrintedPageHoldsTheText) {
    testsupport::TTempDir Dir;
    const std::string Path = Dir.File("page.pdf");
    {
        platform::TPrintJob Job(platform::Printer(), QStringLiteral("Text"),
                                QString::fromStdString(Path));
        Job.Canvas().TextOut(600, 600, "z = 100 + f", {}, 120);
        // Ending the job, and then leaving the block, finishes the PDF before another program
        // opens it.
        Job.End();
    }
    // The dash sends the extracted text to standard output. Finding the string there shows that
    // the page holds characters, not merely their outlines.
    const auto Text = testsupport::RunProcess("/usr/bin/pdftotext", {"pdftotext", Path, "-"});
    EXPECT_NE(Text.Out.find("z = 100 + f"), std::string::npos) << Text.Out << Text.Err;
}

} // namespace
