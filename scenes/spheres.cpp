/*
 * Draws a wire cube and a sphere through a plotter, once for each view in SphereViews or once for
 * a single camera. TFigures gives the points in the figures' own coordinates, and the viewport,
 * projection and matrix the plotter has at that moment decide where they land, so a caller sets up
 * the plotter first and then draws. DrawSpheres does this in two passes over one plotter, and
 * SphereViewAt looks up a point in the same table of views.
 */
#include "scenes/spheres.h"

#include "wireplot/kernel/pantograph.h"
#include "wireplot/kernel/viewing.h"

#include <cstdint>

namespace wireplot::scenes {

namespace {

// Keeps the order of SphereViews, so an index into the result is also an index into the views.
std::array<TViewport, SphereViews.size()> Viewports() {
    std::array<TViewport, SphereViews.size()> Result{};
    for (std::size_t i = 0; i < SphereViews.size(); ++i)
        Result[i] = SphereViews[i].Viewport;
    return Result;
}

// The cube and the sphere through Plotter's settings, with the canvas's pen.
class TFigures {
public:
    TFigures(kernel::TCanvas& Canvas, kernel::TPantoGraph& Plotter, const THook& PieceDone)
        : Canvas_(Canvas), Plotter_(Plotter), PieceDone_(PieceDone) {}

    void DrawCube() {
        Canvas_.Pen.Color = kernel::clRed;
        Plotter_.SetCoordSystem(kernel::kCartesian);
        // One path draws nine of the twelve edges: the face z = 1, the edge down at (1, 1), then
        // the face z = -1. The three moves after it add the remaining upright edges.
        MoveTo3(1, 1, 1);
        DrawTo3(-1, 1, 1);
        DrawTo3(-1, -1, 1);
        DrawTo3(1, -1, 1);
        DrawTo3(1, 1, 1);
        DrawTo3(1, 1, -1);
        DrawTo3(-1, 1, -1);
        DrawTo3(-1, -1, -1);
        DrawTo3(1, -1, -1);
        DrawTo3(1, 1, -1);
        MoveTo3(-1, 1, -1);
        DrawTo3(-1, 1, 1);
        MoveTo3(-1, -1, 1);
        DrawTo3(-1, -1, -1);
        MoveTo3(1, -1, -1);
        DrawTo3(1, -1, 1);
        Call(PieceDone_);
    }

    void DrawSphere() {
        using kernel::DegToRad;
        const double r = 1.0;
        // Set for each figure, since the cube and the sphere switch the same plotter between
        // coordinate systems.
        Plotter_.SetCoordSystem(kernel::kSpherical);
        Canvas_.Pen.Color = kernel::clFuchsia;
        // Circles of latitude at 18 to 162 degrees from the pole, the fifth being the equator; the
        // poles themselves would be mere points. Forty chords of 9 degrees close each circle.
        for (int i = 1; i <= 9; ++i) {
            const double Phi = DegToRad(i * 18.0);
            MoveTo3(r, 0, Phi);
            for (int j = 1; j <= 40; ++j)
                DrawTo3(r, DegToRad(j * 9.0), Phi);
            Call(PieceDone_);
        }
        Canvas_.Pen.Color = kernel::clBlue;
        // Half circles from pole to pole, 20 chords of 9 degrees each. They stand 14.4 degrees
        // apart, and 25 of them make the full 360, so none is drawn twice.
        for (int j = 1; j <= 25; ++j) {
            const double Theta = DegToRad(j * 14.4);
            MoveTo3(r, Theta, 0);
            for (int i = 1; i <= 20; ++i)
                DrawTo3(r, Theta, DegToRad(i * 9.0));
            Call(PieceDone_);
        }
    }

private:
    void MoveTo3(double a, double b, double c) { Plotter_.MoveTo(kernel::Vec3(a, b, c)); }
    void DrawTo3(double a, double b, double c) { Plotter_.DrawTo(kernel::Vec3(a, b, c)); }

    kernel::TCanvas& Canvas_;
    kernel::TPantoGraph& Plotter_;
    // Held by reference: the hook must outlive this object, which is why DrawSphereView gives its
    // empty one a name.
    const THook& PieceDone_;
};

// The viewing matrix of a perspective view: the eye's azimuth first, then its elevation.
kernel::TMatrix PerspectiveMatrix(TCamera Camera) {
    using kernel::DegToRad;
    const double Azimuth = DegToRad(Camera.Azimuth);
    const double Elevation = DegToRad(Camera.Elevation);
    return kernel::ViewingMatrix(kernel::kEyeSpherical, Azimuth, Elevation, Camera.Distance, 10, 10,
                                 30);
}

} // namespace

int SphereViewAt(double X, double Y) {
    static const auto All = Viewports();
    return ViewAt(All, X, Y);
}

void DrawSpheres(kernel::TCanvas& Canvas, const THook& PieceDone) {
    using namespace kernel;
    TPantoGraph Plotter(Canvas);
    TFigures Figures(Canvas, Plotter, PieceDone);

    for (const TSphereView& View : SphereViews) {
        if (View.Projection != kernel::kPerspective) continue;
        const TViewport& V = View.Viewport;
        Plotter.SetView(V.XMin, V.XMax, V.YMin, V.YMax);
        Plotter.SetTransform(PerspectiveMatrix(View.Camera));
        Figures.DrawCube();
        Figures.DrawSphere();
    }
    // This pass must come second. It changes the window, projection and clipping and clears the
    // matrix, and nothing sets them back for a perspective view. The window of 1.25 each way
    // leaves a margin of 0.25 around the cube.
    for (const TSphereView& View : SphereViews) {
        if (View.Projection == kernel::kPerspective) continue;
        const TViewport& V = View.Viewport;
        Plotter.SetWindow(-1.25, 1.25, -1.25, 1.25);
        Plotter.SetView(V.XMin, V.XMax, V.YMin, V.YMax);
        Plotter.SetProjection(View.Projection);
        Plotter.SetClipping(kernel::kClippingOff);
        Plotter.ClearTransform(kernel::kTransform3D);
        Figures.DrawCube();
        Figures.DrawSphere();
    }
}

void DrawSphereView(kernel::TCanvas& Canvas, TCamera Camera) {
    kernel::TPantoGraph Plotter(Canvas);
    const THook None;
    TFigures Figures(Canvas, Plotter, None);
    Plotter.SetTransform(PerspectiveMatrix(Camera));
    Figures.DrawCube();
    Figures.DrawSphere();
}

} // namespace wireplot::scenes
