// The scenes drawn into the outputs, and a look into PNG and PDF files without Qt.
#pragma once

#include "scenes/spheres.h"
#include "scenes/surface.h"
#include "tests/support/run_process.h"
#include "wireplot/output/raster.h"

#include <png.h>

#include <functional>
#include <string>
#include <vector>

namespace outputtest {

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

} // namespace outputtest
