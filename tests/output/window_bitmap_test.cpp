// The headless raster and its PNG file against the window's bitmap: the same pixels.
#include "platform/bitmap.h"
#include "scenes/spheres.h"
#include "scenes/surface.h"
#include "tests/support/temp_dir.h"
#include "wireplot/output/png.h"
#include "wireplot/output/raster.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

void ExpectSamePixels(const output::TRasterCanvas& Raster, const QImage& Bitmap) {
    ASSERT_EQ(Bitmap.width(), Raster.Width());
    ASSERT_EQ(Bitmap.height(), Raster.Height());
    for (int y = 0; y < Bitmap.height(); ++y)
        for (int x = 0; x < Bitmap.width(); ++x)
            ASSERT_EQ(Bitmap.pixel(x, y), platform::ToRgb(Raster.Pixel(x, y))) << x << ", " << y;
}

struct TCase {
    const char* Name;
    std::function<void(kernel::TCanvas&)> Draw;
    int Width, Height;
};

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
        const int W = 1 + Random() % 120, H = 1 + Random() % 120;
        SCOPED_TRACE(testing::Message() << W << "x" << H << " round " << Round);
        output::TRasterCanvas Raster(W, H);
        platform::TBitmap Bitmap(W, H);
        // Mostly near the picture; sometimes far out, where the bitmap still steps quickly
        // enough because it stops at the far edge.
        std::uniform_int_distribution<int> Near(-150, 270), Far(-100000, 100000);
        for (int i = 0; i < 40; ++i) {
            const bool Wide = i % 9 == 0;
            const int X0 = Wide ? Far(Random) : Near(Random), Y0 = Near(Random);
            const int X1 = Near(Random), Y1 = Wide ? Far(Random) : Near(Random);
            const kernel::TColor Colour = (Random() % 6) * 0x332211;
            for (kernel::TCanvas* Canvas : {static_cast<kernel::TCanvas*>(&Raster),
                                            static_cast<kernel::TCanvas*>(&Bitmap.Canvas())}) {
                Canvas->Pen.Color = Colour;
                Canvas->Brush.Color = Colour ^ 0x0F0F0F;
                if (i % 13 == 5) {
                    Canvas->FillRect({X0, Y0, X1, Y1});
                } else {
                    Canvas->MoveTo(X0, Y0);
                    Canvas->LineTo(X1, Y1);
                }
            }
        }
        ExpectSamePixels(Raster, Bitmap.Image());
        if (HasFatalFailure()) return;
    }
}

TEST(WindowBitmap, PngFileHasTheBitmapsPixels) {
    testsupport::TTempDir Dir;
    for (const TCase& C : Scenes) {
        SCOPED_TRACE(C.Name);
        output::TRasterCanvas Raster(C.Width, C.Height);
        platform::TBitmap Bitmap(C.Width, C.Height);
        C.Draw(Raster);
        C.Draw(Bitmap.Canvas());
        const std::string Path = Dir.File("picture.png");
        output::TSafeFile File(Path);
        output::WritePng(Raster, File);
        File.Commit();
        const QImage Read =
            QImage(QString::fromStdString(Path)).convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(Read == Bitmap.Image());
    }
}

} // namespace
