#include "scenes/colour_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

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

// Key colours at equal steps along each map, as #rrggbb, from the maps' published
// definitions. Viridis (van der Walt and Smith, 2015) at 0, 1/4, 1/2, 3/4 and 1; magma,
// inferno and plasma (the same authors) at ninths; cividis (Nunez, Anderton and Renslow, 2018)
// at ninths of its range.
constexpr unsigned ViridisKeys[]{0x440154, 0x3b528b, 0x21918c, 0x5ec962, 0xfde725};
constexpr unsigned CividisKeys[]{0x00204d, 0x00336f, 0x39486b, 0x575c6d, 0x707173,
                                 0x8a8779, 0xa69d75, 0xc4b56c, 0xe4cf5b, 0xffea46};
constexpr unsigned MagmaKeys[]{0x000004, 0x1d1147, 0x51127c, 0x822681, 0xb63679,
                               0xe65164, 0xfb8861, 0xfec287, 0xfcfdbf};
constexpr unsigned InfernoKeys[]{0x000004, 0x1f0c48, 0x550f6d, 0x88226a, 0xba3655,
                                 0xe35932, 0xf98c0a, 0xf9c932, 0xfcffa4};
constexpr unsigned PlasmaKeys[]{0x0d0887, 0x4c02a1, 0x7e03a8, 0xa92395, 0xcc4678,
                                0xe56b5d, 0xf89441, 0xfdc328, 0xf0f921};
// Black to white: OKLab's lightness rises evenly along it.
constexpr unsigned GreyKeys[]{0x000000, 0xffffff};

// The table along straight lines in OKLab between Keys at equal steps.
TColourTable Table(std::span<const TLab> Keys) {
    TColourTable Out{};
    for (int n = 0; n < ColourSteps; ++n) {
        const double Along = double(n) / (ColourSteps - 1) * double(Keys.size() - 1);
        const std::size_t k = std::min<std::size_t>(std::size_t(Along), Keys.size() - 2);
        const double f = Along - double(k);
        const TLab& P = Keys[k];
        const TLab& Q = Keys[k + 1];
        Out[std::size_t(n)] =
            FromLab({P.L + (Q.L - P.L) * f, P.A + (Q.A - P.A) * f, P.B + (Q.B - P.B) * f});
    }
    return Out;
}

TColourTable Table(std::span<const unsigned> Keys) {
    std::array<TLab, 16> Lab{};
    for (std::size_t k = 0; k < Keys.size() && k < Lab.size(); ++k)
        Lab[k] = ToLab(Keys[k]);
    return Table(std::span<const TLab>(Lab.data(), std::min(Keys.size(), Lab.size())));
}

// Blue through a near white to red. Both ends take the mean of the two ends' lightness, so that
// a height as far above the middle as another is below it is as light: neither side weighs
// more. The ends' hues are those of a diverging map designed for scientific pictures (Moreland,
// 2009); the middle is a white a little off the page's, so that the middle of the bar still
// shows against it.
TColourTable DivergingTable() {
    TLab Blue = ToLab(0x3b4cc0), Red = ToLab(0xb40426);
    const double L = (Blue.L + Red.L) * 0.5;
    Blue.L = Red.L = L;
    const std::array<TLab, 3> Keys{Blue, ToLab(0xf7f7f7), Red};
    return Table(Keys);
}

} // namespace

const TColourTable& ColourTable(TColourMap Map) {
    static const std::array<TColourTable, ColourMapNames.size()> Tables{
        Table(ViridisKeys), Table(CividisKeys), Table(MagmaKeys), Table(InfernoKeys),
        Table(PlasmaKeys),  Table(GreyKeys),    DivergingTable()};
    const std::size_t k = std::size_t(Map);
    return Tables[k < Tables.size() ? k : 0];
}

kernel::TColor ColourAt(double T, TColourMap Map) {
    return THeightColour(ColourTable(Map), 0.0, 1.0)(T);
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

THeightColour HeightColour(double Low, double High, TColourMap Map, std::optional<double> Centre) {
    const TColourTable& Colours = ColourTable(Map);
    if (!(High > Low) || !std::isfinite(High - Low)) {
        const double T = !Centre || !(Low != *Centre) ? 0.5 : Low < *Centre ? 0.0 : 1.0;
        return THeightColour::Constant(THeightColour(Colours, 0.0, 1.0)(T));
    }
    if (Centre && std::isfinite(*Centre)) return THeightColour(Colours, Low, High, *Centre);
    return THeightColour(Colours, Low, High);
}

double Lightness(kernel::TColor Colour) {
    return LabOf(Colour).L;
}

} // namespace wireplot::scenes
