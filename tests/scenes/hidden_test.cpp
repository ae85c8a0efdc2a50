// Hidden lines: what lies behind the surface is covered, what lies in front is drawn whole.
#include "scenes/hidden.h"

#include "scenes/colour_map.h"
#include "scenes/surface.h"
#include "tests/support/recording_canvas.h"
#include "wireplot/kernel/viewing.h"
#include "wireplot/output/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

using namespace wireplot;

namespace {

using wireplot::input::THeightGrid;
using wireplot::scenes::TCamera;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

kernel::TMatrix ViewOf(TCamera C) {
    return kernel::ViewingMatrix(kernel::kEyeSpherical, kernel::DegToRad(C.Azimuth),
                                 kernel::DegToRad(C.Elevation), C.Distance, 4.0, 4.0, 10.0);
}

// A plotter set up as a view of the surface scene: window 0..1, the viewport, the camera.
struct TView {
    TCamera Camera;
    scenes::TViewport Viewport{0.0, 1.0, 0.0, 1.0};
};

void Aim(kernel::TPantoGraph& Plotter, const TView& View) {
    Plotter.SetWindow(0.0, 1.0, 0.0, 1.0);
    const scenes::TViewport& V = View.Viewport;
    Plotter.SetView(V.XMin, V.XMax, V.YMin, V.YMax);
    Plotter.SetTransform(ViewOf(View.Camera));
}

// How many pixels of the picture have Color.
int Count(const output::TRasterCanvas& Picture, kernel::TColor Color) {
    int n = 0;
    for (int y = 0; y < Picture.Height(); ++y)
        for (int x = 0; x < Picture.Width(); ++x)
            n += Picture.Pixel(x, y) == Color;
    return n;
}

// The plain mesh segment by segment, each in the colour of its mean height: what the hidden
// mesh must show where nothing hides it.
void DrawPlain(kernel::TPantoGraph& Plotter, kernel::TCanvas& Canvas, const THeightGrid& Grid,
               const scenes::THeightColour& Colour) {
    const auto Segment = [&](int ia, int ja, int ib, int jb) {
        const double A = Grid.At(ia, ja), B = Grid.At(ib, jb);
        if (input::IsGap(A) || input::IsGap(B)) return;
        Canvas.Pen.Color = Colour(A * 0.5 + B * 0.5);
        Plotter.MoveTo(kernel::Vec3(Grid.X(ia), Grid.Y(ja), A));
        Plotter.DrawTo(kernel::Vec3(Grid.X(ib), Grid.Y(jb), B));
    };
    for (int j = 0; j < Grid.Rows; ++j)
        for (int i = 0; i + 1 < Grid.Columns; ++i)
            Segment(i, j, i + 1, j);
    for (int i = 0; i < Grid.Columns; ++i)
        for (int j = 0; j + 1 < Grid.Rows; ++j)
            Segment(i, j, i, j + 1);
}

// A floor over -2..2 x -2..2 in steps of 0.5 with a ridge of height 2 across it, one step
// in from the side that faces an eye at Azimuth (0, 90, 180 or 270: the -y, +x, +y or -x
// side): the floor in front of the ridge at height 0, behind it at 0.1, all times Sign.
THeightGrid Ridge(double Sign, int Azimuth = 0) {
    THeightGrid Grid;
    Grid.Columns = Grid.Rows = 9;
    Grid.Z.assign(81, 0.0);
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 9; ++i) {
            // Grid steps from the side facing the eye.
            const int In = Azimuth == 90 ? 8 - i : Azimuth == 180 ? 8 - j : Azimuth == 270 ? i : j;
            Grid.At(i, j) = Sign * (In < 2 ? 0.0 : In == 2 ? 2.0 : 0.1);
        }
    return Grid;
}

// Front floor black, back floor red, the ridge's slopes and top blue.
kernel::TColor RidgeColour(double Z) {
    const double Height = std::fabs(Z);
    if (Height < 0.05) return kernel::clBlack;
    if (Height < 0.2) return kernel::clRed;
    return kernel::clBlue;
}

struct TPictures {
    output::TRasterCanvas Plain{200, 200}, Hidden{200, 200};
    testsupport::TRecordingCanvas PlainLines{200, 200};
};

// The grid plain and hidden from Camera, in pixels, and the plain mesh's lines.
void Draw(TPictures& P, const THeightGrid& Grid, TCamera Camera) {
    kernel::TCanvas* const Canvases[] = {&P.Plain, &P.PlainLines};
    for (kernel::TCanvas* Canvas : Canvases) {
        kernel::TPantoGraph Plotter(*Canvas);
        Aim(Plotter, {Camera});
        DrawPlain(Plotter, *Canvas, Grid, RidgeColour);
    }
    kernel::TPantoGraph Plotter(P.Hidden);
    Aim(Plotter, {Camera});
    scenes::DrawHiddenMesh(Plotter, P.Hidden, Grid, Camera, RidgeColour);
}

// Whether the pixel at a line's middle, or one beside it, still has the line's colour.
bool MiddleShows(const output::TRasterCanvas& Picture, const testsupport::TCanvasLine& L) {
    const int x = (L.X1 + L.X2) / 2, y = (L.Y1 + L.Y2) / 2;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Picture.Pixel(x + dx, y + dy) == L.Color) return true;
    return false;
}

TEST(HiddenMesh, TheRidgeHidesTheFloorBehindItFromAboveAndItsMirrorFromBelow) {
    const struct { double Sign, Elevation; } Cases[] = {{1, 20}, {1, 30}, {-1, -20}, {-1, -30}};
    for (const int Azimuth : {0, 90, 180, 270})
        for (const auto& C : Cases) {
            SCOPED_TRACE(testing::Message() << "heights x " << C.Sign << ", azimuth " << Azimuth
                                            << ", elevation " << C.Elevation);
            TPictures P;
            Draw(P, Ridge(C.Sign, Azimuth), {double(Azimuth), C.Elevation, 15});
            EXPECT_GT(Count(P.Plain, kernel::clRed), 200) << "the floor behind shows unhidden";
            EXPECT_EQ(Count(P.Hidden, kernel::clRed), 0);
            // What is in front stays: the front floor and the ridge.
            EXPECT_GT(Count(P.Hidden, kernel::clBlack), 200);
            EXPECT_GT(Count(P.Hidden, kernel::clBlue), 200);
        }
}

TEST(HiddenMesh, NothingIsHiddenWhereTheEyeSeesEverySegment) {
    // Straight above every segment is seen; from below, the floor behind (red) under the ridge.
    const struct {
        TCamera Camera;
        bool Every;
    } Cases[] = {
        {{0, 90, 15}, true}, {{45, 90, 15}, true}, {{0, -20, 15}, false}, {{30, -30, 15}, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "azimuth " << C.Camera.Azimuth << ", elevation " << C.Camera.Elevation);
        TPictures P;
        Draw(P, Ridge(1), C.Camera);
        int Checked = 0;
        for (const testsupport::TCanvasLine& L : P.PlainLines.Lines) {
            if (!C.Every && L.Color != kernel::clRed) continue;
            if (std::abs(L.X2 - L.X1) + std::abs(L.Y2 - L.Y1) < 4) continue;
            ++Checked;
            EXPECT_TRUE(MiddleShows(P.Hidden, L)) << L;
        }
        EXPECT_GT(Checked, 40);
    }
}

TEST(HiddenMesh, AGapInTheRidgeLetsTheFloorBehindShowThrough) {
    THeightGrid Grid = Ridge(1);
    Grid.At(4, 2) = NaN; // the ridge's top at x = 0
    TPictures P;
    Draw(P, Grid, {0, 20, 15});
    const int Through = Count(P.Hidden, kernel::clRed);
    EXPECT_GT(Through, 20);
    EXPECT_LT(Through, Count(P.Plain, kernel::clRed) / 2);
    // Only through the hole, in the middle of the picture.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (P.Hidden.Pixel(x, y) == kernel::clRed) {
                ASSERT_LT(std::abs(x - 100), 30) << x;
            }
}

// The segments of a picture, each as drawn, in one order.
std::vector<testsupport::TCanvasLine> Sorted(std::vector<testsupport::TCanvasLine> Lines) {
    const auto Key = [](const testsupport::TCanvasLine& L) {
        return std::tuple(L.X1, L.Y1, L.X2, L.Y2, L.Color);
    };
    std::sort(Lines.begin(), Lines.end(),
              [&](const auto& A, const auto& B) { return Key(A) < Key(B); });
    return Lines;
}

TEST(HiddenMesh, DrawsEverySegmentOfThePlainMeshOnceAndOnlyThose) {
    THeightGrid Gaps = scenes::BuiltInHeights();
    for (int k = 0; k < 41 * 41; k += 37)
        Gaps.Z[std::size_t(k)] = NaN;
    const THeightGrid BuiltIn = scenes::BuiltInHeights();
    std::vector<TView> Views;
    for (const scenes::TSurfaceView& V : scenes::SurfaceViews)
        Views.push_back({V.Camera, V.Viewport});
    Views.push_back({{45, -30, 15}, {0.5, 1.0, 0.5, 1.0}});
    Views.push_back({{200, -60, 4}, {0.0, 0.5, 0.0, 1.0}}); // close, from below
    for (const THeightGrid* Grid : {&BuiltIn, static_cast<const THeightGrid*>(&Gaps)})
        for (const TView& View : Views) {
            SCOPED_TRACE(testing::Message()
                         << (Grid == &Gaps ? "with gaps, " : "") << "azimuth "
                         << View.Camera.Azimuth << ", elevation " << View.Camera.Elevation
                         << ", distance " << View.Camera.Distance);
            testsupport::TRecordingCanvas Plain(400, 400), Hidden(400, 400);
            {
                kernel::TPantoGraph Plotter(Plain);
                Aim(Plotter, View);
                scenes::DrawMesh(Plotter, *Grid, {});
            }
            kernel::TPantoGraph Plotter(Hidden);
            Aim(Plotter, View);
            scenes::DrawHiddenMesh(Plotter, Hidden, *Grid, View.Camera);
            EXPECT_FALSE(Plain.Lines.empty());
            EXPECT_EQ(Sorted(Hidden.Lines), Sorted(Plain.Lines));
            EXPECT_FALSE(Hidden.Polygons.empty());
        }
}

// The plain mesh, through the kernel, draws a stray line from the pen's last place after a
// point at infinity; the hidden mesh takes such a point for the gap it is.
TEST(HiddenMesh, AnInfiniteHeightDrawsAsAGap) {
    const scenes::TSurfaceView& View = scenes::SurfaceViews[0];
    THeightGrid Infinite = scenes::BuiltInHeights(), Gap = Infinite;
    Infinite.At(20, 20) = std::numeric_limits<double>::infinity();
    Infinite.At(30, 10) = -std::numeric_limits<double>::infinity();
    Gap.At(20, 20) = Gap.At(30, 10) = NaN;
    testsupport::TRecordingCanvas WithInfinity(400, 400), WithGap(400, 400);
    for (auto [Canvas, Grid] : {std::pair(&WithInfinity, &Infinite), std::pair(&WithGap, &Gap)}) {
        kernel::TPantoGraph Plotter(*Canvas);
        Aim(Plotter, {View.Camera, View.Viewport});
        scenes::DrawHiddenMesh(Plotter, *Canvas, *Grid, View.Camera);
    }
    EXPECT_EQ(WithInfinity.Lines, WithGap.Lines);
    EXPECT_EQ(WithInfinity.Polygons.size(), WithGap.Polygons.size());
}

TEST(HiddenMesh, FillsOfACloseViewStayInsideTheirQuarter) {
    // The near view overfills the upper-left quarter; a light grey background shows the fills.
    const scenes::TSurfaceView& Near = scenes::SurfaceViews[1];
    output::TRasterCanvas Picture(400, 400);
    Picture.Brush.Color = 0xDDDDDD;
    kernel::TPantoGraph Plotter(Picture);
    Aim(Plotter, {Near.Camera, Near.Viewport});
    Picture.Pen.Color = Near.Color;
    scenes::DrawHiddenMesh(Plotter, Picture, scenes::BuiltInHeights(), Near.Camera);
    // The quarter: device x 0..200 and y 200..399, canvas rows 0..199.
    int Filled = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool InQuarter = x <= 200 && y <= 199;
            if (!InQuarter) {
                ASSERT_EQ(Picture.Pixel(x, y), kernel::clWhite) << x << ", " << y;
            }
            Filled += Picture.Pixel(x, y) == 0xDDDDDD;
        }
    EXPECT_GT(Filled, 5000);
    // The clipped surface reaches the quarter's left and right edges.
    EXPECT_NE(Picture.Pixel(0, 100), kernel::clWhite);
    EXPECT_NE(Picture.Pixel(200, 100), kernel::clWhite);
    EXPECT_EQ(Picture.Pen.Color, Near.Color);
}

TEST(HiddenMesh, ExtremeHeightsAndCamerasDrawOnlyInsideTheViewport) {
    const double Huge = std::numeric_limits<double>::max();
    const auto Grid = [](int Columns, int Rows, double Extent, auto Height) {
        THeightGrid G;
        G.Columns = Columns, G.Rows = Rows;
        G.X0 = G.Y0 = -Extent, G.X1 = G.Y1 = Extent;
        for (int k = 0; k < Columns * Rows; ++k)
            G.Z.push_back(Height(k));
        return G;
    };
    const THeightGrid Grids[] = {
        Grid(7, 5, 2, [=](int k) { return k % 3 ? Huge : -Huge; }),
        Grid(7, 5, 2, [=](int k) { return k % 2 ? 1e300 : -1e-300; }),
        Grid(6, 6, 1e300, [](int k) { return double(k % 5); }),
        Grid(6, 6, 0, [](int k) { return double(k % 5); }), // no extent: the eye has no place
        Grid(2, 2, 2, [](int) { return NaN; }),
    };
    const TCamera Cameras[] = {{45, 30, 5}, {0, -90, 0.5}, {1e300, 1e300, 1e300}, {NaN, NaN, 2}};
    std::size_t Drawn = 0;
    for (const THeightGrid& G : Grids)
        for (const TCamera& Camera : Cameras) {
            testsupport::TRecordingCanvas Canvas(400, 400);
            kernel::TPantoGraph Plotter(Canvas);
            Aim(Plotter, {Camera, {0.25, 0.5, 0.5, 0.75}});
            scenes::DrawHiddenMesh(Plotter, Canvas, G, Camera);
            // Device x 100..200 and y 200..299, canvas rows 100..199.
            const auto Inside = [](int x, int y) {
                return 100 <= x && x <= 200 && 100 <= y && y <= 199;
            };
            for (const testsupport::TCanvasLine& L : Canvas.Lines)
                ASSERT_TRUE(Inside(L.X1, L.Y1) && Inside(L.X2, L.Y2)) << L;
            for (const testsupport::TCanvasPolygon& P : Canvas.Polygons)
                for (const kernel::TPoint& Q : P.Points)
                    ASSERT_TRUE(Inside(Q.X, Q.Y)) << Q.X << ", " << Q.Y;
            Drawn += Canvas.Lines.size() + Canvas.Polygons.size();
        }
    EXPECT_GT(Drawn, 100u);
}

TEST(HiddenMesh, WithoutPerspectiveTheWholeMeshIsDrawnUnfilled) {
    const scenes::TSurfaceView& View = scenes::SurfaceViews[0];
    testsupport::TRecordingCanvas Plain(400, 400), Hidden(400, 400);
    for (testsupport::TRecordingCanvas* Canvas : {&Plain, &Hidden}) {
        kernel::TPantoGraph Plotter(*Canvas);
        Aim(Plotter, {View.Camera, View.Viewport});
        Plotter.SetProjection(kernel::kParallelXY);
        if (Canvas == &Plain)
            scenes::DrawMesh(Plotter, scenes::BuiltInHeights(), {});
        else
            scenes::DrawHiddenMesh(Plotter, *Canvas, scenes::BuiltInHeights(), View.Camera);
    }
    EXPECT_EQ(Sorted(Hidden.Lines), Sorted(Plain.Lines));
    EXPECT_TRUE(Hidden.Polygons.empty());
}

// Shares drawn one after another, each with a plotter and canvas pen of its own, make the
// calls and row hooks of the whole, from any side; shares past the rows draw nothing.
TEST(HiddenMesh, ItsSharesOneAfterAnotherDrawTheWhole) {
    THeightGrid Grid = scenes::BuiltInHeights();
    Grid.Z[100] = std::numeric_limits<double>::quiet_NaN();
    const TCamera Cameras[] = {{45, 30, 5}, {200, -25, 12}, {0, 90, 9}};
    // Lines with each cell, after each row, and some rows later, past shares of one row.
    for (const int Delay : {-1, 0, 3})
        for (const TCamera& Camera : Cameras)
            for (const int Shares : {1, 2, 3, 7, 50}) {
                SCOPED_TRACE(testing::Message()
                             << Camera.Azimuth << " in " << Shares << " delay " << Delay);
                scenes::TMeshFill Fill;
                Fill.Fill = Delay >= 0;
                Fill.Delay = Delay;
                testsupport::TRecordingCanvas Whole(400, 400), Parts(400, 400);
                int WholeRows = 0, PartRows = 0;
                {
                    kernel::TPantoGraph Plotter(Whole);
                    Aim(Plotter, {Camera});
                    scenes::DrawHiddenMesh(
                        Plotter, Whole, Grid, Camera, {}, [&] { ++WholeRows; }, 0, 1, Fill);
                }
                for (int k = 0; k < Shares; ++k) {
                    kernel::TPantoGraph Plotter(Parts);
                    Aim(Plotter, {Camera});
                    scenes::DrawHiddenMesh(
                        Plotter, Parts, Grid, Camera, {}, [&] { ++PartRows; }, k, Shares, Fill);
                }
                ASSERT_GT(Whole.Calls.size(), 1000u);
                EXPECT_EQ(Parts.Calls, Whole.Calls);
                EXPECT_EQ(PartRows, WholeRows);
            }
}

// Over a fill whose cells are finer than a pixel, every 20th line is at least as whole as the
// lines of a grid 20 times coarser at the same places: the cells beside a line do not cut it
// into dashes (drawn with each cell, they leave 85 to 92 % of it).
TEST(HiddenMesh, LinesOverAFillFinerThanAPixelAreWhole) {
    const auto Flat = [](int Points) {
        THeightGrid Grid{Points, Points, -2, 2, -2, 2, {}};
        Grid.Z.assign(std::size_t(Points) * std::size_t(Points), 0.0);
        return Grid;
    };
    constexpr kernel::TColor Base = 0xE0C080;
    const auto LinePixels = [&](const THeightGrid& Grid, TCamera Camera, int Every, int Delay) {
        output::TRasterCanvas Picture(300, 300);
        kernel::TPantoGraph Plotter(Picture);
        Aim(Plotter, {Camera});
        scenes::TMeshFill Fill;
        Fill.Fill = true;
        Fill.Base = Base;
        Fill.EveryI = Fill.EveryJ = Every;
        Fill.Delay = Delay;
        scenes::DrawHiddenMesh(Plotter, Picture, Grid, Camera, {}, {}, 0, 1, Fill);
        return Picture.Width() * Picture.Height() - Count(Picture, kernel::clWhite) -
               Count(Picture, Base);
    };
    for (const TCamera Camera : {TCamera{0, 90, 9}, TCamera{30, 40, 9}}) {
        SCOPED_TRACE(Camera.Azimuth);
        const int Coarse = LinePixels(Flat(21), Camera, 1, -1);
        ASSERT_GT(Coarse, 2000);
        EXPECT_GE(LinePixels(Flat(401), Camera, 20, 3), Coarse);
    }
}

} // namespace

namespace {

// Pixels of Ink that have no pixel of Other within one pixel, and the ink there is.
std::pair<int, int> Stray(const output::TRasterCanvas& Ink, const output::TRasterCanvas& Other) {
    int Far = 0, All = 0;
    for (int y = 0; y < Ink.Height(); ++y)
        for (int x = 0; x < Ink.Width(); ++x) {
            if (Ink.Pixel(x, y) == kernel::clWhite) continue;
            ++All;
            bool Near = false;
            for (int dy = -1; dy <= 1 && !Near; ++dy)
                for (int dx = -1; dx <= 1 && !Near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    Near = u >= 0 && v >= 0 && u < Other.Width() && v < Other.Height() &&
                           Other.Pixel(u, v) != kernel::clWhite;
                }
            Far += !Near;
        }
    return {Far, All};
}

// A bumpy surface over -2..2 x -2..2 at Points a side: folds that hide each other from most
// cameras.
THeightGrid Bumps(int Points) {
    THeightGrid Grid;
    Grid.Columns = Grid.Rows = Points;
    for (int j = 0; j < Points; ++j)
        for (int i = 0; i < Points; ++i)
            Grid.Z.push_back(std::sin(3 * Grid.X(i)) * std::cos(2 * Grid.Y(j)) * 1.5);
    return Grid;
}

} // namespace

// The visible mesh draws no fill and no hidden line: only what the painter's way leaves in
// sight: 98 % of its ink within a pixel of the painter's, and the other way round.
TEST(VisibleMesh, InksWhatThePaintersWayLeavesInSight) {
    THeightGrid Gaps = scenes::BuiltInHeights();
    for (int k = 0; k < 41 * 41; k += 37)
        Gaps.Z[std::size_t(k)] = NaN;
    const THeightGrid Grids[] = {Bumps(30), Bumps(150), Gaps, Ridge(1.0), Ridge(-1.0, 90)};
    std::vector<TView> Views;
    for (const scenes::TSurfaceView& V : scenes::SurfaceViews)
        Views.push_back({V.Camera, V.Viewport});
    Views.push_back({{30, 30, 15}});
    Views.push_back({{200, -60, 4}, {0.0, 0.5, 0.0, 1.0}}); // close, from below
    Views.push_back({{120, 10, 6}});                        // low: long silhouettes
    for (const THeightGrid& Grid : Grids)
        for (const TView& View : Views) {
            SCOPED_TRACE(testing::Message()
                         << Grid.Columns << " points, azimuth " << View.Camera.Azimuth
                         << ", elevation " << View.Camera.Elevation);
            output::TRasterCanvas Painted(300, 300), Seen(300, 300);
            testsupport::TRecordingCanvas Lines(300, 300);
            {
                kernel::TPantoGraph Plotter(Painted);
                Aim(Plotter, View);
                Painted.Pen.Color = kernel::clBlack;
                scenes::DrawHiddenMesh(Plotter, Painted, Grid, View.Camera);
            }
            int Rows = 0;
            {
                kernel::TPantoGraph Plotter(Lines);
                Aim(Plotter, View);
                scenes::DrawVisibleMesh(Plotter, Lines, Grid, View.Camera, {}, [&] { ++Rows; });
            }
            EXPECT_TRUE(Lines.Polygons.empty());
            EXPECT_EQ(Rows, Grid.Rows - 1);
            for (const testsupport::TCanvasLine& L : Lines.Lines) {
                Seen.MoveTo(L.X1, L.Y1);
                Seen.LineTo(L.X2, L.Y2);
            }
            const auto [SeenFar, SeenAll] = Stray(Seen, Painted);
            const auto [PaintedFar, PaintedAll] = Stray(Painted, Seen);
            ASSERT_GT(SeenAll, 200);
            EXPECT_LE(SeenFar, SeenAll / 50) << SeenFar << " of " << SeenAll;
            EXPECT_LE(PaintedFar, PaintedAll / 50) << PaintedFar << " of " << PaintedAll;
        }
}

// Hidden lines are left out, not drawn over: a ridge hides most of the floor behind it, and
// the floor's lines are fewer than the whole mesh's.
TEST(VisibleMesh, LeavesOutWhatARidgeHides) {
    const TCamera Camera{0, 10, 8};
    testsupport::TRecordingCanvas Painted(300, 300), Seen(300, 300);
    for (testsupport::TRecordingCanvas* Canvas : {&Painted, &Seen}) {
        kernel::TPantoGraph Plotter(*Canvas);
        Aim(Plotter, {Camera});
        if (Canvas == &Painted)
            scenes::DrawHiddenMesh(Plotter, *Canvas, Ridge(1.0), Camera, RidgeColour);
        else
            scenes::DrawVisibleMesh(Plotter, *Canvas, Ridge(1.0), Camera, RidgeColour);
    }
    const auto Length = [](const testsupport::TRecordingCanvas& Canvas, kernel::TColor Color) {
        double Sum = 0;
        for (const testsupport::TCanvasLine& L : Canvas.Lines)
            if (L.Color == Color) Sum += std::hypot(L.X2 - L.X1, L.Y2 - L.Y1);
        return Sum;
    };
    // Behind the ridge (red) little shows; in front (black) all of it.
    EXPECT_LT(Length(Seen, kernel::clRed), Length(Painted, kernel::clRed) / 3);
    EXPECT_NEAR(Length(Seen, kernel::clBlack), Length(Painted, kernel::clBlack),
                Length(Painted, kernel::clBlack) * 0.05);
    EXPECT_GT(Length(Seen, kernel::clBlue), 0);
    EXPECT_TRUE(Seen.Polygons.empty());
}

// Where nothing can hide (no perspective), every segment is drawn, as the painter's way does.
TEST(VisibleMesh, WithoutPerspectiveDrawsTheWholeMesh) {
    const scenes::TSurfaceView& View = scenes::SurfaceViews[0];
    testsupport::TRecordingCanvas Plain(400, 400), Seen(400, 400);
    for (testsupport::TRecordingCanvas* Canvas : {&Plain, &Seen}) {
        kernel::TPantoGraph Plotter(*Canvas);
        Aim(Plotter, {View.Camera, View.Viewport});
        Plotter.SetProjection(kernel::kParallelXY);
        if (Canvas == &Plain)
            scenes::DrawMesh(Plotter, scenes::BuiltInHeights(), {});
        else
            scenes::DrawVisibleMesh(Plotter, *Canvas, scenes::BuiltInHeights(), View.Camera);
    }
    EXPECT_EQ(Sorted(Seen.Lines), Sorted(Plain.Lines));
}

// A wall across the grid, taller than the eye stands, between a front floor and a back floor
// that it hides wholly: each floor ripples across its middle, so that contours run along it.
// Front floor black, back floor red, the wall blue.
THeightGrid Wall() {
    THeightGrid Grid;
    Grid.Columns = Grid.Rows = 41;
    Grid.Z.assign(41 * 41, 0.0);
    for (int j = 0; j < 41; ++j)
        for (int i = 0; i < 41; ++i) {
            // Away from the grid's sides, where the wall's ends stand.
            const double Ripple = i > 5 && i < 35 ? 0.02 * (i % 2) : 0.0;
            Grid.At(i, j) = j < 14 ? Ripple : j <= 16 ? 3.0 : j < 36 ? -0.1 - Ripple : -0.1;
        }
    return Grid;
}

kernel::TColor WallColour(double Z) {
    if (Z < -0.05) return kernel::clRed;
    if (Z < 0.05) return kernel::clBlack;
    return kernel::clBlue;
}

// A filled picture as a file's page has it: no cell that lies wholly behind nearer ones is
// written, nor a contour where they hide it; contours in sight are there.
TEST(VisibleMesh, AFilledPageLeavesOutTheCellsAndContoursAWallHides) {
    const TCamera Camera{0, 10, 8};
    const double Levels[] = {-0.11, 0.01};
    const kernel::TColor LevelColours[] = {kernel::clFuchsia, kernel::clGreen};
    scenes::TMeshFill Fill;
    Fill.Fill = true;
    Fill.Levels = Levels;
    Fill.LevelColours = LevelColours;
    output::TRasterCanvas Painted(300, 300);
    testsupport::TRecordingCanvas Seen(300, 300);
    int Rows = 0;
    {
        kernel::TPantoGraph Plotter(Painted);
        Aim(Plotter, {Camera});
        scenes::DrawHiddenMesh(Plotter, Painted, Wall(), Camera, WallColour, {}, 0, 1, Fill);
    }
    {
        kernel::TPantoGraph Plotter(Seen);
        Aim(Plotter, {Camera});
        scenes::DrawVisibleMesh(
            Plotter, Seen, Wall(), Camera, WallColour, [&] { ++Rows; }, Fill);
    }
    EXPECT_EQ(Rows, 40);
    // The painter's picture shows nothing of the back floor or its contour.
    ASSERT_EQ(Count(Painted, kernel::clRed), 0);
    ASSERT_EQ(Count(Painted, kernel::clFuchsia), 0);
    ASSERT_GT(Count(Painted, kernel::clGreen), 50);
    std::size_t Red = 0, Black = 0, Blue = 0;
    for (const testsupport::TCanvasPolygon& P : Seen.Polygons) {
        Red += P.Color == kernel::clRed;
        Black += P.Color == kernel::clBlack;
        Blue += P.Color == kernel::clBlue;
    }
    EXPECT_EQ(Red, 0u);
    EXPECT_GT(Black, 0u);
    EXPECT_GT(Blue, 0u);
    // Far fewer than the 40 x 40 cells: the back floor's are not there, the rest in runs.
    EXPECT_LT(Seen.Polygons.size(), 40u * 40u / 4u);
    std::size_t Front = 0, Back = 0;
    for (const testsupport::TCanvasLine& L : Seen.Lines) {
        Front += L.Color == kernel::clGreen;
        Back += L.Color == kernel::clFuchsia;
    }
    EXPECT_GT(Front, 20u);
    EXPECT_EQ(Back, 0u);
}

// A smooth bump, lit, from a few sides: the fill written for a page, put on pixels in its
// order, gives the painter's picture, pixel for pixel within the steps of a shade that a run
// of one colour takes in.
TEST(VisibleMesh, AFilledPageOnPixelsIsThePaintersPicture) {
    THeightGrid Grid;
    Grid.Columns = Grid.Rows = 25;
    for (int j = 0; j < 25; ++j)
        for (int i = 0; i < 25; ++i)
            Grid.Z.push_back(1.5 * std::exp(-(Grid.X(i) * Grid.X(i) + Grid.Y(j) * Grid.Y(j))) +
                             0.3 * std::sin(2 * Grid.X(i)));
    scenes::TMeshFill Fill;
    Fill.Fill = true;
    Fill.Lit = true;
    Fill.Towards = {0.5, -0.5, 0.7071};
    Fill.EveryI = Fill.EveryJ = 0;
    const scenes::THeightColour Colour = scenes::HeightColour(-0.3, 1.8);
    for (const TCamera Camera : {TCamera{30, 30, 8}, TCamera{200, 15, 8}, TCamera{-60, 60, 6}}) {
        SCOPED_TRACE(testing::Message() << "azimuth " << Camera.Azimuth);
        output::TRasterCanvas Painted(300, 300), Replayed(300, 300);
        testsupport::TRecordingCanvas Seen(300, 300);
        {
            kernel::TPantoGraph Plotter(Painted);
            Aim(Plotter, {Camera});
            scenes::DrawHiddenMesh(Plotter, Painted, Grid, Camera, Colour, {}, 0, 1, Fill);
        }
        {
            kernel::TPantoGraph Plotter(Seen);
            Aim(Plotter, {Camera});
            scenes::DrawVisibleMesh(Plotter, Seen, Grid, Camera, Colour, {}, Fill);
        }
        ASSERT_FALSE(Seen.Polygons.empty());
        EXPECT_LT(Seen.Polygons.size(), 24u * 24u);
        EXPECT_TRUE(Seen.Lines.empty());
        for (const testsupport::TCanvasPolygon& P : Seen.Polygons) {
            Replayed.Brush.Color = P.Color;
            Replayed.Polygon(P.Points);
        }
        int Inked = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) {
                const kernel::TRgb A = kernel::RgbOf(Painted.Pixel(x, y)),
                                   B = kernel::RgbOf(Replayed.Pixel(x, y));
                Inked += Painted.Pixel(x, y) != kernel::clWhite;
                ASSERT_LE(std::max({std::abs(int(A.R) - int(B.R)), std::abs(int(A.G) - int(B.G)),
                                    std::abs(int(A.B) - int(B.B))}),
                          2)
                    << x << ", " << y;
            }
        EXPECT_GT(Inked, 5000);
    }
}
