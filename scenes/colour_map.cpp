#include "scenes/colour_map.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wireplot::scenes {

namespace {

struct TLab {
    double L, A, B;
};

double ToLinear(double C) {
    return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
}

double FromLinear(double C) {
    C = std::clamp(C, 0.0, 1.0);
    return C <= 0.0031308 ? 12.92 * C : 1.055 * std::pow(C, 1.0 / 2.4) - 0.055;
}

// sRGB to OKLab and back (Björn Ottosson's matrices, 2020): the space in which equal steps
// look like equal steps, so the map is interpolated there.
TLab ToLab(unsigned Rgb) {
    const double R = ToLinear(((Rgb >> 16) & 0xff) / 255.0);
    const double G = ToLinear(((Rgb >> 8) & 0xff) / 255.0);
    const double B = ToLinear((Rgb & 0xff) / 255.0);
    const double l = std::cbrt(0.4122214708 * R + 0.5363325363 * G + 0.0514459929 * B);
    const double m = std::cbrt(0.2119034982 * R + 0.6806995451 * G + 0.1073969566 * B);
    const double s = std::cbrt(0.0883024619 * R + 0.2817188376 * G + 0.6299787005 * B);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

kernel::TColor FromLab(TLab C) {
    const double l = std::pow(C.L + 0.3963377774 * C.A + 0.2158037573 * C.B, 3);
    const double m = std::pow(C.L - 0.1055613458 * C.A - 0.0638541728 * C.B, 3);
    const double s = std::pow(C.L - 0.0894841775 * C.A - 1.2914855480 * C.B, 3);
    const double R = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    const double G = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    const double B = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    const auto Byte = [](double V) {
        return static_cast<kernel::TColor>(std::lround(FromLinear(V) * 255.0));
    };
    return Byte(R) | Byte(G) << 8 | Byte(B) << 16; // 0x00BBGGRR
}

// The key colours of viridis (van der Walt and Smith, the matplotlib colour map, 2015) at 0,
// 1/4, 1/2, 3/4 and 1, as #rrggbb.
constexpr std::array<unsigned, 5> Keys{0x440154, 0x3b528b, 0x21918c, 0x5ec962, 0xfde725};

std::array<kernel::TColor, ColourSteps> BuildTable() {
    std::array<kernel::TColor, ColourSteps> Table{};
    std::array<TLab, Keys.size()> Lab{};
    for (std::size_t k = 0; k < Keys.size(); ++k)
        Lab[k] = ToLab(Keys[k]);
    for (int n = 0; n < ColourSteps; ++n) {
        const double Along = double(n) / (ColourSteps - 1) * (Keys.size() - 1);
        const std::size_t k = std::min<std::size_t>(std::size_t(Along), Keys.size() - 2);
        const double f = Along - double(k);
        const TLab& P = Lab[k];
        const TLab& Q = Lab[k + 1];
        Table[std::size_t(n)] =
            FromLab({P.L + (Q.L - P.L) * f, P.A + (Q.A - P.A) * f, P.B + (Q.B - P.B) * f});
    }
    return Table;
}

} // namespace

kernel::TColor ColourAt(double T) {
    static const std::array<kernel::TColor, ColourSteps> Table = BuildTable();
    if (std::isnan(T)) T = 0.5;
    T = std::clamp(T, 0.0, 1.0);
    return Table[std::size_t(std::lround(T * (ColourSteps - 1)))];
}

namespace {

TLab LabOf(kernel::TColor Colour) {
    const kernel::TRgb C = kernel::RgbOf(Colour);
    return ToLab(unsigned(C.R) << 16 | unsigned(C.G) << 8 | unsigned(C.B));
}

} // namespace

kernel::TColor Darkened(kernel::TColor Colour, double Factor) {
    if (std::isnan(Factor)) Factor = 1.0;
    Factor = std::clamp(Factor, 0.0, 1.0);
    const TLab C = LabOf(Colour);
    return FromLab({C.L * Factor, C.A * Factor, C.B * Factor});
}

kernel::TColor Tinted(kernel::TColor Colour, double T) {
    if (std::isnan(T)) T = 0.0;
    T = std::clamp(T, 0.0, 1.0);
    const TLab C = LabOf(Colour), W = ToLab(0xffffff);
    return FromLab({C.L + (W.L - C.L) * T, C.A + (W.A - C.A) * T, C.B + (W.B - C.B) * T});
}

THeightColour HeightColour(double Low, double High) {
    if (!(High > Low) || !std::isfinite(High - Low))
        return [Colour = ColourAt(0.5)](double) { return Colour; };
    return [Low, Span = High - Low](double Z) { return ColourAt((Z - Low) / Span); };
}

} // namespace wireplot::scenes
