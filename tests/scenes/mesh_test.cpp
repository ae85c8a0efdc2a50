// DrawMesh maps each point once and draws the lines inside the clip region pixel to pixel; what
// reaches the canvas must be exactly what MoveTo and DrawTo point by point give.
#include "scenes/surface.h"
#include "tests/support/recording_canvas.h"

#include "wireplot/kernel/viewing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace wireplot;

namespace {

using wireplot::testsupport::TRecordingCanvas;

// The mesh as the plotter's own pipeline draws it, one point at a time.
void DrawMeshByPoints(kernel::TPantoGraph& Plotter, const input::THeightGrid& Grid,
                      int& LinesDone) {
    bool PenDown = false;
    const auto Visit = [&](int i, int j) {
        const double Height = Grid.At(i, j);
        if (input::IsGap(Height)) {
            PenDown = false;
            return;
        }
        const kernel::TVector P = kernel::Vec3(Grid.X(i), Grid.Y(j), Height);
        if (PenDown)
            Plotter.DrawTo(P);
        else
            Plotter.MoveTo(P);
        PenDown = true;
    };
    for (int i = 0; i < Grid.Columns; ++i, ++LinesDone) {
        PenDown = false;
        for (int j = 0; j < Grid.Rows; ++j)
            Visit(i, j);
    }
    for (int j = 0; j < Grid.Rows; ++j, ++LinesDone) {
        PenDown = false;
        for (int i = 0; i < Grid.Columns; ++i)
            Visit(i, j);
    }
}

input::THeightGrid RandomGrid(std::mt19937& Random) {
    std::uniform_int_distribution<int> Side(2, 24);
    std::uniform_real_distribution<double> Unit(0.0, 1.0);
    input::THeightGrid Grid{Side(Random), Side(Random), -2, 2, -2, 2, {}};
    // Mostly gentle surfaces; now and then tall ones that leave the view, gaps, and heights
    // that no view can hold.
    const double Scale = Unit(Random) < 0.7 ? 1.5 : 40.0;
    const double Gaps = Unit(Random) < 0.5 ? 0.0 : 0.15;
    for (int j = 0; j < Grid.Rows; ++j)
        for (int i = 0; i < Grid.Columns; ++i) {
            double Z = Scale * (2 * Unit(Random) - 1);
            if (Unit(Random) < Gaps) Z = std::numeric_limits<double>::quiet_NaN();
            if (Unit(Random) < 0.002) Z = std::numeric_limits<double>::infinity();
            if (Unit(Random) < 0.002) Z = 1e300;
            Grid.Z.push_back(Z);
        }
    return Grid;
}

// The same plotter state for both ways: a viewport of the canvas and a camera.
struct TSetting {
    scenes::TViewport Viewport;
    scenes::TCamera Camera;
};

void Prepare(kernel::TPantoGraph& Plotter, const TSetting& S) {
    Plotter.SetWindow(0.0, 1.0, 0.0, 1.0);
    Plotter.SetView(S.Viewport.XMin, S.Viewport.XMax, S.Viewport.YMin, S.Viewport.YMax);
    Plotter.SetTransform(kernel::ViewingMatrix(
        kernel::kEyeSpherical, kernel::DegToRad(S.Camera.Azimuth),
        kernel::DegToRad(S.Camera.Elevation), S.Camera.Distance, 4.0, 4.0, 10.0));
}

void ExpectSameAsByPoints(const input::THeightGrid& Grid, const TSetting& S, int Width,
                          int Height) {
    TRecordingCanvas Fast(Width, Height), Reference(Width, Height);
    kernel::TPantoGraph FastPlotter(Fast), ReferencePlotter(Reference);
    Prepare(FastPlotter, S);
    Prepare(ReferencePlotter, S);
    int LinesDone = 0, ReferenceLines = 0;
    scenes::DrawMesh(FastPlotter, Grid, [&] { ++LinesDone; });
    DrawMeshByPoints(ReferencePlotter, Grid, ReferenceLines);
    ASSERT_EQ(Fast.Calls, Reference.Calls);
    EXPECT_EQ(LinesDone, ReferenceLines);
    // The plotter is left as the pipeline leaves it.
    EXPECT_EQ(FastPlotter.PenX(), ReferencePlotter.PenX());
    EXPECT_EQ(FastPlotter.PenY(), ReferencePlotter.PenY());
    const kernel::TVector A = FastPlotter.CurrentPoint(), B = ReferencePlotter.CurrentPoint();
    EXPECT_EQ(A.Dim, B.Dim);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(A.V[k] == B.V[k] || (std::isnan(A.V[k]) && std::isnan(B.V[k])));
}

TEST(MeshFastPath, DrawsWhatTheClippedPipelineDrawsForRandomGridsAndCameras) {
    std::mt19937 Random(20261216);
    std::uniform_real_distribution<double> Azimuth(0, 360), Elevation(-90, 90), Near(1.5, 8),
        Far(8, 40);
    std::uniform_int_distribution<int> Pick(0, 3);
    for (int Case = 0; Case < 400; ++Case) {
        const input::THeightGrid Grid = RandomGrid(Random);
        // The scene's own four quarters and cameras, then random eyes near (cut at the
        // quarter's edges) and far, over a quarter or the whole canvas.
        TSetting S{scenes::SurfaceViews[std::size_t(Pick(Random))].Viewport,
                   scenes::SurfaceViews[std::size_t(Case % 4)].Camera};
        if (Case >= 4) {
            S.Camera = {Azimuth(Random), Elevation(Random), Case % 2 ? Near(Random) : Far(Random)};
            if (Case % 3 == 0) S.Viewport = {0.0, 1.0, 0.0, 1.0};
        }
        SCOPED_TRACE(::testing::Message()
                     << "case " << Case << ": " << Grid.Columns << "x" << Grid.Rows << " from "
                     << S.Camera.Azimuth << "/" << S.Camera.Elevation << "/" << S.Camera.Distance);
        ExpectSameAsByPoints(Grid, S, 400, 300);
    }
}

TEST(MeshFastPath, TheBuiltInSurfaceInEveryViewIsDrawnAsByPoints) {
    const input::THeightGrid Grid = scenes::BuiltInHeights();
    for (const scenes::TSurfaceView& View : scenes::SurfaceViews)
        ExpectSameAsByPoints(Grid, {View.Viewport, View.Camera}, 400, 400);
}

// The fast way is taken where the mesh lies inside: view 0 draws the same lines on a canvas
// whose pen is somewhere else first.
TEST(MeshFastPath, ALineStartsAtItsOwnFirstPointWhereverThePenWas) {
    const input::THeightGrid Grid = scenes::BuiltInHeights();
    const scenes::TSurfaceView& View = scenes::SurfaceViews[0];
    TRecordingCanvas Canvas(400, 400);
    kernel::TPantoGraph Plotter(Canvas);
    Prepare(Plotter, {View.Viewport, View.Camera});
    Plotter.DevMoveTo(-5, 900);
    scenes::DrawMesh(Plotter, Grid, {});
    ASSERT_FALSE(Canvas.Lines.empty());
    // The first segment runs from the first grid point, (-2, -2), not from the stray pen.
    std::int16_t X, Y;
    ASSERT_TRUE(Plotter.MapInside(kernel::Vec3(-2, -2, Grid.At(0, 0)), X, Y));
    EXPECT_EQ(Canvas.Lines.front().X1, X);
    EXPECT_EQ(Canvas.Lines.front().Y1, 399 - Y);
}

// A grid that claims more points than it has heights, or none, is not read past its end.
TEST(MeshFastPath, AGridWithFewerHeightsThanPointsDrawsNothing) {
    const scenes::TSurfaceView& View = scenes::SurfaceViews[0];
    for (const input::THeightGrid& Grid :
         {input::THeightGrid{5, 5, -2, 2, -2, 2, std::vector<double>(10, 0.5)},
          input::THeightGrid{-3, 4, -2, 2, -2, 2, {}},
          input::THeightGrid{4, 0, -2, 2, -2, 2, {}}}) {
        TRecordingCanvas Canvas(400, 400);
        kernel::TPantoGraph Plotter(Canvas);
        Prepare(Plotter, {View.Viewport, View.Camera});
        int Lines = 0;
        scenes::DrawMesh(Plotter, Grid, [&Lines] { ++Lines; });
        EXPECT_TRUE(Canvas.Calls.empty()) << Grid.Columns << "x" << Grid.Rows;
        EXPECT_EQ(Lines, 0);
    }
}

} // namespace

namespace {

// The coarse mesh of a turning view: every k-th line, k as small as the bound allows.
TEST(Decimated, KeepsEveryKthLineWithinTheBoundAndTheirHeights) {
    struct TCase {
        int Columns, Rows, Lines; // grid, and the bound
        int StepI, StepJ;         // expected steps
    };
    const TCase Cases[] = {
        {41, 41, 350, 1, 1},       {350, 351, 350, 1, 2}, {1000, 1000, 350, 3, 3},
        {4000, 4000, 350, 12, 12}, {2, 5000, 350, 1, 15}, {1000, 10, 2, 999, 9},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << C.Columns << "x" << C.Rows << " to " << C.Lines);
        input::THeightGrid G{C.Columns, C.Rows, -3, 1, 0, 5, {}};
        for (int n = 0; n < C.Columns * C.Rows; ++n)
            G.Z.push_back(n % 11 == 0 ? std::numeric_limits<double>::quiet_NaN() : n * 0.5);
        const input::THeightGrid D = scenes::Decimated(G, C.Lines);
        EXPECT_EQ(D.Columns, (C.Columns - 1) / C.StepI + 1);
        EXPECT_EQ(D.Rows, (C.Rows - 1) / C.StepJ + 1);
        EXPECT_LE(D.Columns, std::max(C.Lines, 2));
        EXPECT_LE(D.Rows, std::max(C.Lines, 2));
        ASSERT_EQ(D.Z.size(), std::size_t(D.Columns) * D.Rows);
        for (int j = 0; j < D.Rows; ++j)
            for (int i = 0; i < D.Columns; ++i) {
                const double Z = D.At(i, j), Was = G.At(i * C.StepI, j * C.StepJ);
                ASSERT_TRUE(Z == Was || (std::isnan(Z) && std::isnan(Was))) << i << ", " << j;
                ASSERT_NEAR(D.X(i), G.X(i * C.StepI), 1e-12);
                ASSERT_NEAR(D.Y(j), G.Y(j * C.StepJ), 1e-12);
            }
    }
}

} // namespace
