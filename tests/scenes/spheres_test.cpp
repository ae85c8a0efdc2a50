// The sphere scene as the canvas receives it, line by line.
#include "scenes/spheres.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <array>

using namespace wireplot;

namespace {

using wireplot::testsupport::TCanvasLine;
using wireplot::testsupport::TRecordingCanvas;

// The viewport edges 0, 0.33, 0.67 and 1 of the last pixel index, rounded.
struct TCanvasCase {
    int Width, Height;
    // Neighbouring entries bound one cell. For 224 pixels the last index is 223: 0.33 * 223 =
    // 73.59 gives 74, and 0.67 * 223 = 149.41 gives 149. YEdges count upwards from the bottom of
    // the canvas.
    std::array<int, 4> XEdges, YEdges;
};

// The borders count as inside. Testing the two ends is enough, since a straight line between two
// points of a rectangle stays within it.
bool Inside(const TCanvasLine& L, int Left, int Top, int Right, int Bottom) {
    return L.X1 >= Left && L.X1 <= Right && L.X2 >= Left && L.X2 <= Right && L.Y1 >= Top &&
           L.Y1 <= Bottom && L.Y2 >= Top && L.Y2 <= Bottom;
}

TEST(SphereScene, EachViewDrawsTwelveCubeEdgesThenParallelsThenMeridiansInsideItsCell) {
    const TCanvasCase Cases[] = {
        {360, 360, {0, 118, 241, 359}, {0, 118, 241, 359}},
        {224, 224, {0, 74, 149, 223}, {0, 74, 149, 223}},
        {6000, 4000, {0, 1980, 4019, 5999}, {0, 1320, 2679, 3999}},
    };
    for (const TCanvasCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Width << "x" << C.Height);
        TRecordingCanvas Canvas(C.Width, C.Height);
        scenes::DrawSpheres(Canvas);

        // An assertion, because the loops below index all 9 * 872 = 7848 lines.
        ASSERT_EQ(Canvas.Lines.size(), 9u * 872u);
        for (int View = 0; View < 9; ++View) {
            SCOPED_TRACE(testing::Message() << "view " << View + 1);
            // Views run left to right from the bottom row up. At 360 pixels row 0 spans y from 359
            // - 118 = 241 to 359, and row 2 spans 0 to 118.
            const int Col = View % 3, Row = View / 3;
            const int MaxY = C.Height - 1;
            const int Left = C.XEdges[Col], Right = C.XEdges[Col + 1];
            const int Top = MaxY - C.YEdges[Row + 1], Bottom = MaxY - C.YEdges[Row];
            for (int i = 0; i < 872; ++i) {
                const TCanvasLine& L = Canvas.Lines[View * 872 + i];
                // The 872 lines of a view are 12 cube edges, then 360 of parallels, then 500 of
                // meridians.
                const kernel::TColor Colour = i < 12    ? kernel::clRed
                                              : i < 372 ? kernel::clFuchsia
                                                        : kernel::clBlue;
                ASSERT_EQ(L.Color, Colour) << "line " << i << ": " << L;
                ASSERT_TRUE(Inside(L, Left, Top, Right, Bottom)) << "line " << i << ": " << L;
            }
        }
        EXPECT_EQ(Canvas.Pen.Color, kernel::clBlue);
    }
}

TEST(SphereScene, ParallelViewsDrawTheCubeAsOneSquare) {
    // Seen along an axis every cube edge runs between two corners of one square (views 7-9).
    TRecordingCanvas Canvas(360, 360);
    scenes::DrawSpheres(Canvas);
    const std::array<std::array<int, 2>, 3> Xs{{{12, 106}, {130, 229}, {253, 347}}};
    const auto Corner = [](int x, int y, std::array<int, 2> X) {
        return (x == X[0] || x == X[1]) && (y == 12 || y == 106);
    };
    for (int View = 6; View < 9; ++View) {
        SCOPED_TRACE(testing::Message() << "view " << View + 1);
        // An edge that points at the viewer shrinks to one corner, and passes with both its ends
        // there.
        for (int i = 0; i < 12; ++i) {
            const TCanvasLine& L = Canvas.Lines[View * 872 + i];
            EXPECT_TRUE(Corner(L.X1, L.Y1, Xs[View - 6]) && Corner(L.X2, L.Y2, Xs[View - 6])) << L;
        }
    }
}

} // namespace
