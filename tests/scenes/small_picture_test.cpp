// A picture of a surface at any size, however small: every view it lays out is one the plotter
// takes, so the kernel never reports a refused viewport.
#include "scenes/surface_picture.h"
#include "tests/support/cout_capture.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace wireplot;

namespace {

using namespace wireplot::scenes;

// A refused viewport shows up as text on the standard output, so each of the 12 sizes is drawn in
// each of the 4 styles with that output captured, and the captured text must stay empty.
TEST(SmallPicture, EveryStyleAtEverySizeLaysOutViewsThePlotterTakes) {
    TFittedSurface S;
    S.Grid = {9, 7, -2, 2, -1, 1, {}};
    // Rows outside, columns inside: the 9 x 7 = 63 heights go in with x running fastest. The grid
    // has to be full before it is fitted into the box.
    for (int j = 0; j < S.Grid.Rows; ++j)
        for (int i = 0; i < S.Grid.Columns; ++i)
            S.Grid.Z.push_back(std::sin(S.Grid.X(i)) * S.Grid.Y(j));
    S.Box = FitIntoBuiltInBox(S.Grid);

    TSurfaceStyle Everything;
    Everything.Hidden = Everything.Axes = Everything.ColourByHeight = true;
    Everything.Title = "z = sin(x) y";
    TSurfaceStyle OneView = Everything;
    OneView.View = TCamera{30, 40, 15};
    TSurfaceStyle AxesAlone;
    AxesAlone.Axes = true;
    TSurfaceStyle TitleAlone;
    TitleAlone.Title = "title";
    const TSurfaceStyle Styles[] = {Everything, OneView, AxesAlone, TitleAlone};
    // Squares, and strips one to three pixels thick lying both ways, so that width and height each
    // run short alone as well as together.
    const struct {
        int Width, Height;
    } Sizes[] = {{1, 1},   {2, 2}, {3, 3}, {400, 2}, {2, 400}, {400, 1},
                 {1, 400}, {3, 1}, {5, 5}, {20, 3},  {3, 20},  {60, 9}};
    for (const auto& Size : Sizes)
        for (std::size_t k = 0; k < std::size(Styles); ++k) {
            SCOPED_TRACE(std::to_string(Size.Width) + "x" + std::to_string(Size.Height) +
                         ", style " + std::to_string(k));
            testsupport::TRecordingCanvas Canvas(Size.Width, Size.Height);
            // The capture starts before the drawing and lasts for one pass, so text is charged to
            // the size and style named in the trace.
            const testsupport::TCoutCapture Out;
            DrawSurfacePicture(Canvas, S.Grid, S.Box, Styles[k]);
            EXPECT_EQ(Out.Text(), "");
        }
}

} // namespace
