// A torus in perspective, drawn by the wireplot kernel into torus.svg and torus.png: its
// parallels in blue, its meridians in red.
#include <wireplot/kernel/pantograph.h>
#include <wireplot/kernel/viewing.h>
#include <wireplot/output/file.h>
#include <wireplot/output/png.h>
#include <wireplot/output/raster.h>
#include <wireplot/output/svg.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

using namespace wireplot;

namespace {

constexpr int Width = 480, Height = 360;
constexpr double Big = 2.0, Small = 0.8; // radii of the ring and of the tube

kernel::TVector TorusPoint(double U, double V) {
    const double Ring = Big + Small * std::cos(V);
    return kernel::Vec3(Ring * std::cos(U), Ring * std::sin(U), Small * std::sin(V));
}

void DrawTorus(kernel::TCanvas& Canvas) {
    kernel::TPantoGraph Plotter(Canvas);
    // Eye at azimuth 30 and elevation 40 degrees, 10 units away; a 5 x 3.75 screen 6 units off.
    Plotter.SetTransform(kernel::ViewingMatrix(kernel::kEyeSpherical, kernel::DegToRad(30),
                                               kernel::DegToRad(40), 10, 5, 3.75, 6));
    const double Step = kernel::DegToRad(7.5);
    Canvas.Pen.Color = kernel::clBlue;
    for (int v = 0; v < 12; ++v) {
        Plotter.MoveTo(TorusPoint(0, v * 4 * Step));
        for (int u = 1; u <= 48; ++u)
            Plotter.DrawTo(TorusPoint(u * Step, v * 4 * Step));
    }
    Canvas.Pen.Color = kernel::clRed;
    for (int u = 0; u < 24; ++u) {
        Plotter.MoveTo(TorusPoint(u * 2 * Step, 0));
        for (int v = 1; v <= 48; ++v)
            Plotter.DrawTo(TorusPoint(u * 2 * Step, v * Step));
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string Stem = argc > 1 ? argv[1] : "torus";
    try {
        output::TSvgCanvas Svg(Width, Height);
        DrawTorus(Svg);
        output::WriteFile(Stem + ".svg", Svg.Document());

        output::TRasterCanvas Picture(Width, Height);
        DrawTorus(Picture);
        output::TSafeFile Png(Stem + ".png");
        output::WritePng(Picture, Png);
        Png.Commit();
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "torus: %s\n", Error.what());
        return 1;
    }
    std::printf("wrote %s.svg and %s.png\n", Stem.c_str(), Stem.c_str());
    return 0;
}
