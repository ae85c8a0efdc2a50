// The scenes drawn into the outputs, and a look into PNG and PDF files without Qt.
#pragma once

#include "scenes/spheres.h"
#include "scenes/surface.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "wireplot/output/file.h"
#include "wireplot/output/png.h"
#include "wireplot/output/raster.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wireplot::outputtest {

struct TScene {
    const char* Name;
    std::function<void(kernel::TCanvas&)> Draw;
    int Width, Height;
};

inline const std::vector<TScene>& Scenes() {
    static const std::vector<TScene> All = {
        {"spheres", [](kernel::TCanvas& C) { scenes::DrawSpheres(C); }, 360, 360},
        {"surface", [](kernel::TCanvas& C) { scenes::DrawSurface(C); }, 400, 400},
        {"spheres 1000x617", [](kernel::TCanvas& C) { scenes::DrawSpheres(C); }, 1000, 617},
        {"surface 1000x617", [](kernel::TCanvas& C) { scenes::DrawSurface(C); }, 1000, 617},
    };
    return All;
}

/// An RGB picture, 0x00BBGGRR a pixel, row by row.
struct TRgbImage {
    int Width = 0, Height = 0;
    std::vector<kernel::TColor> Pixels;
    kernel::TColor At(int X, int Y) const { return Pixels[std::size_t(Y) * Width + X]; }
};

/// A PNG file read by libpng; empty on failure.
inline TRgbImage ReadPng(const std::string& Path) {
    png_image Image{};
    Image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&Image, Path.c_str())) return {};
    Image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> Bytes(PNG_IMAGE_SIZE(Image));
    if (!png_image_finish_read(&Image, nullptr, Bytes.data(), 0, nullptr)) return {};
    TRgbImage Result{int(Image.width), int(Image.height), {}};
    for (std::size_t i = 0; i + 2 < Bytes.size(); i += 3)
        Result.Pixels.push_back(Bytes[i] | Bytes[i + 1] << 8 | Bytes[i + 2] << 16);
    return Result;
}

/// The first page of a PDF rendered by pdftoppm at Dpi, without antialiasing.
inline TRgbImage RenderPdf(const std::string& Path, int Dpi) {
    const testsupport::TProcessResult R = testsupport::RunProcess(
        "/usr/bin/pdftoppm", {"pdftoppm", "-r", std::to_string(Dpi), "-aa", "no", "-aaVector", "no",
                              "-singlefile", Path});
    // Binary PPM: "P6\n<w> <h>\n255\n" then RGB bytes.
    TRgbImage Image;
    std::size_t At = 0;
    const auto Token = [&] {
        while (At < R.Out.size() && std::isspace(static_cast<unsigned char>(R.Out[At])))
            ++At;
        const std::size_t Start = At;
        while (At < R.Out.size() && !std::isspace(static_cast<unsigned char>(R.Out[At])))
            ++At;
        return R.Out.substr(Start, At - Start);
    };
    if (R.Code != 0 || Token() != "P6") return {};
    Image.Width = std::stoi(Token());
    Image.Height = std::stoi(Token());
    Token();
    ++At;
    for (std::size_t i = At; i + 2 < R.Out.size(); i += 3)
        Image.Pixels.push_back(static_cast<unsigned char>(R.Out[i]) |
                               static_cast<unsigned char>(R.Out[i + 1]) << 8 |
                               static_cast<unsigned char>(R.Out[i + 2]) << 16);
    return Image;
}

/// Of the pixels in colour (not grey: the fill and the colour bar, not text and axes) in either
/// picture, those whose colour the other has within Apart in each of red, green and blue, at
/// the same pixel or one beside it (a renderer may put a line's pixel one off), and all of them.
inline std::pair<long long, long long> ColoursAgree(const TRgbImage& A, const TRgbImage& B,
                                                    int Apart) {
    const auto Coloured = [](kernel::TColor C) {
        const kernel::TRgb P = kernel::RgbOf(C);
        return std::max({P.R, P.G, P.B}) - std::min({P.R, P.G, P.B}) > 12;
    };
    const auto Close = [Apart](kernel::TColor P, kernel::TColor Q) {
        const kernel::TRgb C = kernel::RgbOf(P), D = kernel::RgbOf(Q);
        return std::abs(int(C.R) - int(D.R)) <= Apart && std::abs(int(C.G) - int(D.G)) <= Apart &&
               std::abs(int(C.B) - int(D.B)) <= Apart;
    };
    const int Width = std::min(A.Width, B.Width), Height = std::min(A.Height, B.Height);
    long long Agree = 0, All = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (!Coloured(A.At(x, y)) && !Coloured(B.At(x, y))) continue;
            ++All;
            bool Found = false;
            for (int dy = -1; dy <= 1 && !Found; ++dy)
                for (int dx = -1; dx <= 1 && !Found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    Found = u >= 0 && v >= 0 && u < Width && v < Height &&
                            Close(A.At(x, y), B.At(u, v));
                }
            Agree += Found;
        }
    return {Agree, All};
}

/// sin(3x) cos(2y) on Side x Side points over the grid's own -2..2.
inline input::THeightGrid SineGrid(int Side) {
    input::THeightGrid Grid;
    Grid.Columns = Grid.Rows = Side;
    for (int j = 0; j < Side; ++j)
        for (int i = 0; i < Side; ++i)
            Grid.Z.push_back(std::sin(3 * Grid.X(i)) * std::cos(2 * Grid.Y(j)));
    return Grid;
}

/// Document rendered by rsvg-convert, and Raster as its PNG file read back, both written into
/// Dir under Stem; an image is empty when it cannot be made.
inline std::pair<TRgbImage, TRgbImage> RenderedSvgAndPng(const std::string& Document,
                                                         const output::TRasterCanvas& Raster,
                                                         const testsupport::TTempDir& Dir,
                                                         const std::string& Stem) {
    const std::string Path = Dir.File(Stem + ".svg"), Rendered = Dir.File(Stem + "-svg.png"),
                      Png = Dir.File(Stem + ".png");
    output::WriteFile(Path, Document);
    output::WriteFile(Png, output::PngBytes(Raster));
    const testsupport::TProcessResult Render =
        testsupport::RunProcess("/usr/bin/rsvg-convert", {"rsvg-convert", "-o", Rendered, Path});
    return {Render.Code == 0 ? ReadPng(Rendered) : TRgbImage{}, ReadPng(Png)};
}

} // namespace wireplot::outputtest
