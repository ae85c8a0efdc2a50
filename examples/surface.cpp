// A surface picture as a reader would publish it, drawn by the wireplot picture API into
// surface.svg and surface.png: z = sin(x) cos(y) with hidden lines, axes and a title.
#include <wireplot/plot/picture.h>

#include <cstdio>
#include <exception>
#include <string>

namespace plot = wireplot::plot;

int main(int argc, char** argv) {
    const std::string Stem = argc > 1 ? argv[1] : "surface";
    try {
        // A formula over x and y from -3 to 3, computed at 61 x 61 points.
        const plot::TSurface Surface =
            plot::TSurface::Formula("sin(x) * cos(y)", {-3, 3, -3, 3}, {61, 61});
        plot::TStyle Style; // hidden lines and axes are on for a surface of one's own
        Style.Title = "Ripples: z = sin(x) cos(y)";
        Style.Colour = plot::TColour::Height;
        Style.Width = 640;
        Style.Height = 480;
        const plot::TPicture Picture(Surface, Style);
        Picture.Write(Stem + ".svg");
        Picture.Write(Stem + ".png");
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "surface: %s\n", Error.what());
        return 1;
    }
    std::printf("wrote %s.svg and %s.png\n", Stem.c_str(), Stem.c_str());
    return 0;
}
