// With any number of threads the canvas gets the calls of one thread, in the same order, with
// the scene's hooks between the same calls.
#include "scenes/recording.h"
#include "scenes/surface.h"
#include "scenes/surface_picture.h"
#include "scenes/threads.h"
#include "tests/support/recording_canvas.h"
#include "wireplot/output/pdf.h"
#include "wireplot/output/raster.h"
#include "wireplot/output/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace wireplot;

namespace {

using wireplot::testsupport::TRecordingCanvas;

// Threads for one test, and back to one afterwards.
struct TThreads {
    // The count is one setting shared by the whole program, so a test holds one of these for just
    // as long as it draws.
    explicit TThreads(int Count) { scenes::SetThreads(Count); }
    // Runs also when an ASSERT returns early or an exception passes, so later tests start with one
    // thread. It sets 1, not the count found before, so a nested TThreads would leave the outer
    // one's count lost.
    ~TThreads() { scenes::SetThreads(1); }
};

// The calls of DrawSurface, each finished line marked by an empty fill.
std::vector<testsupport::TCanvasCall> Drawn(const input::THeightGrid& Grid, int Threads) {
    const TThreads Using(Threads);
    TRecordingCanvas Canvas(401, 300);
    // The pen starts in a colour other than the clPurple expected below, so that check passes only
    // if the drawing hands its last pen colour back to this canvas, with several threads too.
    Canvas.Pen.Color = kernel::clFuchsia;
    // The marks land in the same list as the drawing calls. Comparing two lists therefore also
    // compares where the hook ran, not just how often.
    scenes::DrawSurface(Canvas, Grid, [&Canvas] { Canvas.FillRect({-1, -1, -1, -1}); });
    EXPECT_EQ(Canvas.Pen.Color, kernel::clPurple);
    return Canvas.Calls;
}

TEST(Threads, EveryCountDrawsTheCallsOfOneThread) {
    // A fixed seed gives the same grids on each run, so a failure can be repeated.
    std::mt19937 Random(7);
    std::vector<input::THeightGrid> Grids = {scenes::BuiltInHeights()};
    for (int k = 0; k < 6; ++k) {
        // From 5 to 64 columns and rows, chosen separately, so most grids are not square. The
        // braces evaluate from left to right, which keeps the order of the two random numbers
        // fixed.
        input::THeightGrid G{int(5 + Random() % 60), int(5 + Random() % 60), -2, 2, -2, 2, {}};
        std::uniform_real_distribution<double> Z(-3, 3);
        // Every 13th point, the first included, is a hole. With 20 columns the holes are points 0
        // and 13 of the first row, then 6 and 19 of the second, so lines break at different
        // places.
        for (int n = 0; n < G.Columns * G.Rows; ++n)
            G.Z.push_back(n % 13 == 0 ? std::numeric_limits<double>::quiet_NaN() : Z(Random));
        Grids.push_back(G);
    }
    for (const input::THeightGrid& G : Grids) {
        const auto One = Drawn(G, 1);
        // Two empty lists would be equal too; this makes sure there is something to compare.
        ASSERT_GT(One.size(), 1000u);
        for (const int Threads : {2, 3, 4, 8})
            EXPECT_EQ(Drawn(G, Threads), One)
                << Threads << " threads, " << G.Columns << "x" << G.Rows;
    }
}

TEST(Threads, AHookThatThrowsEndsTheDrawingAndLeavesNoThreadBehind) {
    const TThreads Using(4);
    TRecordingCanvas Canvas(400, 400);
    // The built-in grid has 41 x 41 points, which makes 82 lines a view, so the 100th line ends
    // inside the second view, after one view has gone through whole.
    int Lines = 0;
    EXPECT_THROW(scenes::DrawSurface(Canvas, scenes::BuiltInHeights(),
                                     [&Lines] {
                                         if (++Lines == 100) throw std::runtime_error("stop");
                                     }),
                 std::runtime_error);
    // Still 100: the hook was not called again after it threw.
    EXPECT_EQ(Lines, 100);
}

// A picture of a user's surface: the same bytes in every format with any number of threads,
// hidden lines, axes, labels, colours and one view included.
TEST(Threads, ASurfacePictureIsTheSameInEveryFormatWithAnyCount) {
    input::THeightGrid Grid{57, 43, 0, 10, -1, 1, {}};
    // Heights go in row by row, i running fastest. Holes fall where i * 7 + j is a multiple of 31,
    // such as i = 4, j = 3. The rest lie between 99 and 101, far from zero, so the box has to
    // shift them.
    for (int j = 0; j < Grid.Rows; ++j)
        for (int i = 0; i < Grid.Columns; ++i)
            Grid.Z.push_back((i * 7 + j) % 31 == 0 ? std::nan("")
                                                   : 100 + std::sin(Grid.X(i)) * Grid.Y(j));
    const scenes::TSurfaceBox Box = scenes::FitIntoBuiltInBox(Grid);
    // Styles 0 and 1 leave View unset; 2 and 3 each choose a single camera.
    std::vector<scenes::TSurfaceStyle> Styles(4);
    Styles[0].Hidden = Styles[0].Axes = true;
    Styles[0].Title = "z = 100 + sin(x) y";
    Styles[1].Axes = Styles[1].ColourByHeight = true;
    Styles[2].Hidden = Styles[2].ColourByHeight = true;
    Styles[2].View = scenes::TCamera{200, -25, 12};
    // Filled, its lines thinned by the page's pixels: on a page at print resolution (below)
    // every thread measures by the page's TextScale.
    Styles[3].Hidden = Styles[3].ColourByHeight = Styles[3].Fill = Styles[3].Axes = true;
    Styles[3].Light = scenes::TLight{};
    Styles[3].View = scenes::DefaultCamera;
    struct TPicture {
        std::string Svg, Pdf;
        std::vector<kernel::TColor> Pixels;
        int Lines = 0;
    };
    const auto Draw = [&](const scenes::TSurfaceStyle& Style, int Threads, double Scale) {
        // Lives until the lambda returns, so all three canvases are drawn with this count.
        const TThreads Using(Threads);
        TPicture P;
        output::TSvgPage SvgPage;
        SvgPage.TextScale = Scale;
        output::TPdfPage PdfPage;
        PdfPage.TextScale = Scale;
        output::TSvgCanvas Svg(480, 360, SvgPage);
        output::TPdfCanvas Pdf(480, 360, PdfPage);
        output::TRasterCanvas Raster(480, 360);
        Raster.SetTextScale(Scale);
        // Only this drawing has a hook, so Lines counts the lines of the SVG alone.
        scenes::DrawSurfacePicture(Svg, Grid, Box, Style, [&P] { ++P.Lines; });
        scenes::DrawSurfacePicture(Pdf, Grid, Box, Style);
        scenes::DrawSurfacePicture(Raster, Grid, Box, Style);
        P.Svg = Svg.Document();
        P.Pdf = Pdf.Document("t", "t");
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 480; ++x)
                P.Pixels.push_back(Raster.Pixel(x, y));
        return P;
    };
    for (std::size_t k = 0; k < Styles.size(); ++k)
        for (const double Scale : {1.0, 3.125}) {
            // The messages below name the style and the threads; this adds the scale to them.
            SCOPED_TRACE(Scale);
            const TPicture One = Draw(Styles[k], 1, Scale);
            ASSERT_GT(One.Svg.size(), 10000u);
            for (const int Threads : {2, 3, 5}) {
                const TPicture Many = Draw(Styles[k], Threads, Scale);
                EXPECT_EQ(Many.Svg, One.Svg) << "style " << k << ", " << Threads << " threads";
                EXPECT_EQ(Many.Pdf, One.Pdf) << "style " << k << ", " << Threads << " threads";
                EXPECT_EQ(Many.Pixels, One.Pixels)
                    << "style " << k << ", " << Threads << " threads";
                EXPECT_EQ(Many.Lines, One.Lines) << "style " << k << ", " << Threads << " threads";
            }
        }
}

// A grid too large to record: on a canvas with pixels the views are drawn on layers, with the
// pixels of one thread, and the hook that watches lines still runs, as each view goes on.
TEST(Threads, AGridTooLargeToRecordIsDrawnOnLayersToTheSamePixels) {
    const int Side = 520;
    // Should the limit grow past these 270400 points, the test stops here instead of quietly
    // checking recorded drawing.
    ASSERT_GT(std::size_t(Side) * Side, scenes::MaxRecordedPoints);
    input::THeightGrid Grid{Side, Side, -2, 2, -2, 2, {}};
    for (int j = 0; j < Side; ++j)
        for (int i = 0; i < Side; ++i)
            Grid.Z.push_back(std::sin(Grid.X(i) * 3) * std::cos(Grid.Y(j) * 2));
    const auto Draw = [&](int Threads, int& Lines) {
        const TThreads Using(Threads);
        output::TRasterCanvas Raster(300, 200);
        scenes::DrawSurface(Raster, Grid, [&Lines] { ++Lines; });
        return Raster.Pixels();
    };
    int OneLines = 0, TwoLines = 0;
    const std::vector<std::uint8_t> One = Draw(1, OneLines);
    EXPECT_EQ(Draw(2, TwoLines), One);
    // One thread reports each line: 4 views of 520 + 520 lines are 4160 calls.
    EXPECT_EQ(OneLines, 4 * 2 * Side);
    // The first view's lines as they end, then once for each view after it.
    EXPECT_EQ(TwoLines, 2 * Side + 3);
}

// Whatever was drawn on it, the recording plays the same calls with the same colours.
TEST(RecordedCanvas, PlaysEveryCallAsItCame) {
    std::mt19937 Random(11);
    const int Far = std::numeric_limits<int>::max();
    std::uniform_int_distribution<int> Near(-200, 200), Any(-Far - 1, Far), Kind(0, 11);
    TRecordingCanvas Direct(50, 40);
    scenes::TRecordedCanvas Recorded(Direct.ClipRect());
    std::vector<int> Marks, Played;
    int Calls = 0;
    // All random values are drawn before the inner loop, so both canvases get identical arguments.
    for (int n = 0; n < 5000; ++n) {
        const int What = Kind(Random);
        const int X = What == 9 ? Any(Random) : Near(Random), Y = Near(Random);
        const int Across = Any(Random);
        for (kernel::TFigureCanvas* C : {static_cast<kernel::TFigureCanvas*>(&Direct),
                                         static_cast<kernel::TFigureCanvas*>(&Recorded)}) {
            // Kind 3 does both, a move and then a line to the same point, so lines of no length
            // occur as well.
            if (What < 4) C->MoveTo(X, Y);
            if (What >= 3 && What < 8) C->LineTo(X, Y);
            if (What == 8) {
                C->Brush.Color = kernel::TColor(Y & 3);
                C->FillRect({X, Y, X + 3, Y - 2});
            }
            // Here X is any int, negative ones included, so the recording must keep all bits of a
            // colour.
            if (What == 9) C->Pen.Color = kernel::TColor(X);
            if (What == 10) {
                C->Brush.Color = kernel::TColor(X & 7);
                // Across can be near either end of int, so the step from the first corner to the
                // second may not fit an int. The span passes 1 to 4 of the corners: n = 10 gives
                // 3.
                const kernel::TPoint Corners[] = {{X, Y}, {Across, Y}, {X, Y + 1}, {0, 0}};
                C->Polygon(std::span(Corners, std::size_t(n % 4 + 1)));
            }
            if (What == 11)
                C->TextOut(X, Y, std::string(std::size_t(n % 5), 'a'),
                           {kernel::THorizontalAnchor(n % 3), kernel::TVerticalAnchor(n % 2)},
                           n % 9);
        }
        // Direct has no marks, so its call count at that moment stands for the mark's place.
        if (n % 97 == 0) {
            Recorded.MarkLineDone();
            Marks.push_back(int(Direct.Calls.size()));
        }
        ++Calls;
    }
    TRecordingCanvas Replay(50, 40);
    Recorded.PlayOnto(Replay, [&] { Played.push_back(int(Replay.Calls.size())); });
    EXPECT_EQ(Replay.Calls, Direct.Calls);
    // Sizes are asserted first because the loop indexes both lists.
    ASSERT_EQ(Replay.Polygons.size(), Direct.Polygons.size());
    for (std::size_t k = 0; k < Direct.Polygons.size(); ++k) {
        const auto &A = Replay.Polygons[k], &B = Direct.Polygons[k];
        EXPECT_EQ(A.Color, B.Color);
        ASSERT_EQ(A.Points.size(), B.Points.size());
        for (std::size_t i = 0; i < A.Points.size(); ++i)
            EXPECT_TRUE(A.Points[i].X == B.Points[i].X && A.Points[i].Y == B.Points[i].Y);
    }
    ASSERT_EQ(Replay.Texts.size(), Direct.Texts.size());
    for (std::size_t k = 0; k < Direct.Texts.size(); ++k) {
        const auto &A = Replay.Texts[k], &B = Direct.Texts[k];
        EXPECT_TRUE(A.X == B.X && A.Y == B.Y && A.Text == B.Text && A.Size == B.Size &&
                    A.Color == B.Color && A.Anchor.Horizontal == B.Anchor.Horizontal &&
                    A.Anchor.Vertical == B.Anchor.Vertical);
    }
    EXPECT_EQ(Replay.Brush.Color, Direct.Brush.Color);
    // Equal lists mean as many marks, each played after the same number of calls.
    EXPECT_EQ(Played, Marks);
    // A colour set after the last drawing call shows in no call, only here.
    EXPECT_EQ(Replay.Pen.Color, Direct.Pen.Color);
}

} // namespace
