// When the scenes hand control back to their caller, and that a caller without hooks gets the
// same picture.
#include "scenes/spheres.h"
#include "scenes/surface.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <string>

using namespace wireplot;

namespace {

using wireplot::testsupport::TRecordingCanvas;

TEST(SceneHooks, SpheresRefreshAfterTheCubeAndEachCircleOfEveryView) {
    TRecordingCanvas Canvas(360, 360);
    // Lines drawn when each refresh comes: the cube's 12, then 40 a parallel, 20 a meridian.
    std::vector<std::size_t> LinesAtRefresh;
    scenes::DrawSpheres(Canvas, [&] { LinesAtRefresh.push_back(Canvas.Lines.size()); });
    ASSERT_EQ(LinesAtRefresh.size(), 9u * 35u);
    std::size_t Expected = 0;
    for (int View = 0; View < 9; ++View)
        for (int Piece = 0; Piece < 35; ++Piece) {
            Expected += Piece == 0 ? 12 : Piece <= 9 ? 40 : 20;
            ASSERT_EQ(LinesAtRefresh[View * 35 + Piece], Expected)
                << "view " << View + 1 << " piece " << Piece;
        }
}

TEST(SceneHooks, SurfaceComputesEveryColumnBeforeItDrawsThenRefreshesAfterEachLine) {
    TRecordingCanvas Canvas(400, 400);
    std::string Order;
    std::vector<std::size_t> LinesAtLine;
    scenes::DrawSurface(Canvas, {[&] {
                                     Order += 'L';
                                     LinesAtLine.push_back(Canvas.Lines.size());
                                 },
                                 [&] {
                                     Order += 'C';
                                     EXPECT_TRUE(Canvas.Calls.empty())
                                         << "drawn before the heights";
                                 }});
    EXPECT_EQ(Order, std::string(41, 'C') + std::string(328, 'L'));
    // The first view is not clipped: each of its mesh lines is 40 segments on the canvas.
    ASSERT_EQ(LinesAtLine.size(), 328u);
    for (std::size_t i = 0; i < 82; ++i)
        ASSERT_EQ(LinesAtLine[i], 40 * (i + 1)) << "line " << i;
}

TEST(SceneHooks, WithoutHooksTheScenesDrawTheSameLines) {
    TRecordingCanvas Plain(400, 300), Hooked(400, 300);
    scenes::DrawSpheres(Plain);
    scenes::DrawSpheres(Hooked, [] {});
    EXPECT_EQ(Plain.Calls, Hooked.Calls);

    TRecordingCanvas PlainSurface(400, 300), HookedSurface(400, 300);
    scenes::DrawSurface(PlainSurface);
    scenes::DrawSurface(HookedSurface, {[] {}, [] {}});
    EXPECT_EQ(PlainSurface.Calls, HookedSurface.Calls);
    EXPECT_FALSE(PlainSurface.Lines.empty());
}

} // namespace
