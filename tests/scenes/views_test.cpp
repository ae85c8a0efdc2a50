// One view from its own camera over a whole canvas is that view's cell of the full scene.
#include "scenes/spheres.h"
#include "scenes/surface.h"
#include "wireplot/output/raster.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace wireplot;

namespace {

// The pixels strictly inside a cell of the full picture (its shared edges left out) against
// the same pixels of the view drawn alone on a canvas of the cell's size.
void ExpectCellIsView(const output::TRasterCanvas& Scene, int Left, int Top,
                      const output::TRasterCanvas& View) {
    int Drawn = 0;
    for (int y = 1; y + 1 < View.Height(); ++y)
        for (int x = 1; x + 1 < View.Width(); ++x) {
            ASSERT_EQ(View.Pixel(x, y), Scene.Pixel(Left + x, Top + y))
                << "at (" << x << ", " << y << ") of the view";
            if (View.Pixel(x, y) != kernel::clWhite) ++Drawn;
        }
    EXPECT_GT(Drawn, 500);
}

TEST(SingleView, TheBottomLeftSphereViewAloneIsItsCellOfTheScene) {
    output::TRasterCanvas Scene(360, 360);
    scenes::DrawSpheres(Scene);
    // Cell 0 to 0.33 of 359 pixels: device 0 to 118, the bottom rows of the canvas.
    output::TRasterCanvas View(119, 119);
    scenes::DrawSphereView(View, scenes::SphereViews[0].Camera);
    ExpectCellIsView(Scene, 0, 359 - 118, View);
}

TEST(SingleView, TheLowerLeftSurfaceViewAloneIsItsQuarterOfTheScene) {
    output::TRasterCanvas Scene(400, 400);
    scenes::DrawSurface(Scene);
    // Quarter 0 to 0.5 of 399 pixels: device 0 to 200 (199.5 rounds to even).
    output::TRasterCanvas View(201, 201);
    const scenes::TSurfaceView& Lower = scenes::SurfaceViews[2];
    scenes::DrawSurfaceView(View, Lower.Camera, scenes::BuiltInHeights(), Lower.Color);
    ExpectCellIsView(Scene, 0, 399 - 200, View);
}

TEST(SingleView, TheSurfaceGridHoldsTheHeightsTheSceneComputes) {
    input::THeightGrid Heights;
    scenes::ComputeHeights(Heights, {});
    const input::THeightGrid Grid = scenes::BuiltInHeights();
    ASSERT_EQ(Grid.Z.size(), std::size_t(41 * 41));
    for (int i = 0; i < 41; ++i)
        for (int j = 0; j < 41; ++j)
            ASSERT_EQ(Grid.At(i, j), Heights.At(i, j)) << i << ", " << j;
}

TEST(SingleView, AGridShorterThanItsAxesDrawsNothing) {
    input::THeightGrid Grid = scenes::BuiltInHeights();
    Grid.Z.pop_back();
    output::TRasterCanvas View(100, 100);
    scenes::DrawSurfaceView(View, scenes::SurfaceViews[0].Camera, Grid, kernel::clRed);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(View.Pixel(x, y), kernel::clWhite);
}

TEST(SingleView, ThePointUnderTheMouseNamesItsView) {
    const struct {
        double X, Y;
        int Sphere, Surface;
    } Cases[] = {
        {0.1, 0.1, 0, 2}, {0.5, 0.1, 1, 2},   {0.9, 0.1, 2, 3},    {0.1, 0.5, 3, 1},
        {0.5, 0.5, 4, 0}, {0.9, 0.5, 5, 0},   {0.1, 0.9, 6, 1},    {0.5, 0.9, 7, 0},
        {0.9, 0.9, 8, 0}, {1.2, 0.5, -1, -1}, {0.5, -0.1, -1, -1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.X << ", " << C.Y);
        EXPECT_EQ(scenes::SphereViewAt(C.X, C.Y), C.Sphere);
        EXPECT_EQ(scenes::SurfaceViewAt(C.X, C.Y), C.Surface);
    }
}

} // namespace
