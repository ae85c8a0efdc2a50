// The surface shown: a formula or a file of heights fitted into the built-in box and drawn in
// the four views, gaps lifting the pen, the built-in surface drawn as it always is.
#include "input/surface_input.h"
#include "plot/surface_source.h"
#include "tests/support/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

using namespace wireplot;

namespace {

using namespace wireplot::input;
using namespace wireplot::scenes;
using wireplot::plot::TSurfaceSource;
using wireplot::testsupport::TCanvasCall;
using wireplot::testsupport::TRecordingCanvas;

TEST(SurfaceSource, APlaneAndASaddleGetTheirProportionsAndHeightsFittedIntoTheBox) {
    struct TCase {
        const char* Formula;
        TRange Range;
        double SideX, SideY;                  // the fitted half sides
        double (*Fitted)(double X, double Y); // at the box's coordinates
    } Cases[] = {
        // 0..8 onto -1.2..1.2; x 0..4 onto -2..2, y -1..1 onto -1..1.
        {"2*x", {0, 4, -1, 1}, 2, 1, [](double X, double) { return 0.6 * X; }},
        {"x*y", {-2, 2, -2, 2}, 2, 2, [](double X, double Y) { return 0.3 * X * Y; }},
        // 0..10 along y onto -2..2; -1..1 along x onto -0.4..0.4; heights -100..1 onto the box.
        {"x^2 - y^2",
         {-1, 1, 0, 10},
         0.4,
         2,
         [](double X, double Y) {
             const double x = X / 0.4, y = (Y + 2) * 2.5;
             return -1.2 + (x * x - y * y + 100) / 101 * 2.4;
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Formula);
        const TSurfaceSource Source(TFormula(C.Formula), {5, 3}, C.Range);
        const auto Grid = Source.Heights();
        ASSERT_EQ(Grid->Columns, 5);
        ASSERT_EQ(Grid->Rows, 3);
        EXPECT_DOUBLE_EQ(Grid->X0, -C.SideX);
        EXPECT_DOUBLE_EQ(Grid->Y1, C.SideY);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR(Grid->At(i, j), C.Fitted(Grid->X(i), Grid->Y(j)), 1e-12)
                    << i << ", " << j;
    }
}

TEST(SurfaceSource, ATenToOneRangeDrawsATenToOneFootprintSeenFromAbove) {
    // Straight down, the floor is drawn as it lies: its extent on the canvas along x and y.
    const TSurfaceSource Source(TFormula("5"), {11, 11}, {0, 10, 0, 1});
    const auto Surface = Source.Fitted();
    TRecordingCanvas Canvas(400, 400);
    DrawSurfaceView(Canvas, {0, 90, 15}, Surface->Grid, kernel::clBlack);
    int Left = 400, Right = 0, Top = 400, Bottom = 0;
    for (const auto& L : Canvas.Lines) {
        Left = std::min({Left, L.X1, L.X2});
        Right = std::max({Right, L.X1, L.X2});
        Top = std::min({Top, L.Y1, L.Y2});
        Bottom = std::max({Bottom, L.Y1, L.Y2});
    }
    const double Wide = Right - Left, High = Bottom - Top;
    EXPECT_NEAR(std::max(Wide, High) / std::min(Wide, High), 10.0, 0.6)
        << Left << " " << Right << " " << Top << " " << Bottom;
}

TEST(SurfaceSource, AFlatSurfaceSeenFromTheSideLiesOnTheCentreLineOfItsQuarter) {
    const TSurfaceSource Source(TFormula("0"), {7, 9}, {10, 20, -3, 5});
    TRecordingCanvas Canvas(400, 400);
    Source.Draw(Canvas);
    int Blue = 0;
    for (const auto& L : Canvas.Lines) {
        if (L.Color != kernel::clBlue) continue;
        ++Blue;
        EXPECT_EQ(L.Y1, 299);
        EXPECT_EQ(L.Y2, 299);
    }
    // 7 lines of 8 segments and 9 of 6.
    EXPECT_EQ(Blue, 7 * 8 + 9 * 6);
}

TEST(SurfaceSource, AFormulaAndAFileOfItsHeightsDrawTheSameLines) {
    const TFormula F("sin(x) * y - y^2");
    const TRange Range{-1, 2, 0.5, 3};
    const TSurfaceSource FromFormula(TFormula(F.Text()), {6, 4}, Range);
    const THeightGrid Sampled = F.Sample({6, 4}, Range);
    std::ostringstream File;
    File.precision(17);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 6; ++i)
            File << Sampled.At(i, j) << (i < 5 ? ", " : "\n");
    }
    std::istringstream In(File.str());
    const TSurfaceSource FromFile(ReadHeights(In, "heights", Range), "heights");
    TRecordingCanvas A(400, 400), B(400, 400);
    FromFormula.Draw(A);
    FromFile.Draw(B);
    EXPECT_EQ(A.Calls, B.Calls);
    EXPECT_GT(A.Lines.size(), 100u);
}

TEST(SurfaceSource, NoLineRunsToOrFromAGapAndNothingElseChanges) {
    // 1/x has no value at x = 0, the middle column of 5.
    const TSurfaceSource Gappy(TFormula("1/x + y"), {5, 4}, {});
    const auto Grid = Gappy.Heights();
    for (int j = 0; j < 4; ++j)
        ASSERT_TRUE(IsGap(Grid->At(2, j)));
    TRecordingCanvas Canvas(400, 400);
    std::vector<std::size_t> LinesAtLine;
    Gappy.Draw(Canvas, {[&] { LinesAtLine.push_back(Canvas.Lines.size()); }, {}});
    ASSERT_EQ(LinesAtLine.size(), 4u * (5 + 4));
    // The first view: lines of constant x, 3 segments each but none for the gap's column;
    // lines of constant y, broken in two pieces of 1 segment.
    const std::size_t Expected[] = {3, 6, 6, 9, 12, 14, 16, 18, 20};
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_EQ(LinesAtLine[k], Expected[k]) << "line " << k;

    // The same grid with finite heights drawn over the gap draws the same lines and more.
    THeightGrid Filled = *Grid;
    for (int j = 0; j < 4; ++j)
        Filled.At(2, j) = 0.0;
    TRecordingCanvas Whole(400, 400);
    DrawSurface(Whole, Filled);
    for (const auto& L : Canvas.Lines)
        EXPECT_NE(std::find(Whole.Lines.begin(), Whole.Lines.end(), L), Whole.Lines.end()) << L;
    // In the first view, which clips nothing: the gap's column line and 2 segments a row.
    const auto Red = [](const TRecordingCanvas& C) {
        return std::count_if(C.Lines.begin(), C.Lines.end(),
                             [](const auto& L) { return L.Color == kernel::clRed; });
    };
    EXPECT_EQ(Red(Whole), Red(Canvas) + 3 + 4 * 2);
}

// Gaps alone would make a blank picture that looks like a result: refused, with nothing drawn.
TEST(SurfaceSource, ASurfaceWithNoFiniteHeightIsRefusedBeforeAnythingIsDrawn) {
    const std::string Refusal = "the surface has no finite height: nothing to draw";
    for (const char* Formula : {"sqrt(-1)", "1/0", "log(x - 9)"}) {
        const TSurfaceSource Source(TFormula(Formula), {7, 5}, {});
        TRecordingCanvas Canvas(400, 400);
        std::string Message;
        try {
            Source.Draw(Canvas);
        } catch (const TInputError& Error) {
            Message = Error.what();
        }
        EXPECT_EQ(Message, Refusal) << Formula;
        EXPECT_TRUE(Canvas.Calls.empty()) << Formula;
    }
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    THeightGrid Gaps{2, 2, -2, 2, -2, 2, {NaN, NaN, NaN, NaN}};
    std::string Message;
    try {
        const TSurfaceSource Source(Gaps, "gaps.txt");
    } catch (const TInputError& Error) {
        Message = Error.what();
    }
    EXPECT_EQ(Message, Refusal);
    // Heights that make no cell are no surface either: one height, or two on a diagonal.
    Gaps.Z[3] = 1.0;
    EXPECT_THROW(TSurfaceSource(Gaps, "one.txt"), TInputError);
    Gaps.Z[0] = 2.0;
    EXPECT_THROW(TSurfaceSource(Gaps, "diagonal.txt"), TInputError);
    Gaps.Z[1] = Gaps.Z[2] = 3.0;
    EXPECT_NO_THROW(TSurfaceSource(Gaps, "cell.txt"));
}

TEST(SurfaceSource, TheBuiltInIsDrawnAsTheSceneDrawsIt) {
    TRecordingCanvas Scene(400, 400), Shown(400, 400);
    DrawSurface(Scene);
    int Columns = 0, Lines = 0;
    TSurfaceSource().Draw(Shown, {[&] { ++Lines; }, [&] { ++Columns; }});
    EXPECT_EQ(Scene.Calls, Shown.Calls);
    EXPECT_EQ(Columns, 41);
    EXPECT_EQ(Lines, 328);
}

TEST(SurfaceSource, AFormulaIsComputedWithAPumpAfterEachLineOfYBeforeAnythingIsDrawn) {
    const TSurfaceSource Source(TFormula("x - y"), {6, 9}, {});
    TRecordingCanvas Canvas(400, 400);
    std::string Order;
    Source.Draw(Canvas, {[&] { Order += 'L'; },
                         [&] {
                             Order += 'C';
                             EXPECT_TRUE(Canvas.Calls.empty());
                         }});
    EXPECT_EQ(Order, std::string(9, 'C') + std::string(4 * (6 + 9), 'L'));
}

} // namespace
