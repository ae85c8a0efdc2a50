// Colour by height: perceptually uniform maps, each a table of a modest number of distinct
// colours so that a palette picture never runs out, looked up per cell without a call through
// a function object.
#pragma once

#include "wireplot/kernel/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace wireplot::scenes {

/// How many distinct colours a map has.
inline constexpr int ColourSteps = 64;

/// The colour maps: sequential ones from dark to light, a grey ramp, and a diverging one from
/// blue through white to red whose two halves are equally light at equal distances from the
/// middle.
enum class TColourMap : std::uint8_t { Viridis, Cividis, Magma, Inferno, Plasma, Grey, Diverging };

/// The maps' names as a user writes them, in the order of TColourMap.
inline constexpr std::array<std::string_view, 7> ColourMapNames{
    "viridis", "cividis", "magma", "inferno", "plasma", "grey", "blue-white-red"};

using TColourTable = std::array<kernel::TColor, ColourSteps>;

/// Map's colours, lowest first.
const TColourTable& ColourTable(TColourMap Map);

/// Map at T, 0 (lowest) to 1 (highest); T outside is held to the ends, NaN is the middle.
kernel::TColor ColourAt(double T, TColourMap Map = TColourMap::Viridis);

/// The colour of a mesh segment or cell from its height Z (the grid's own stored heights, not
/// fitted or transformed); empty (false) draws every segment in the canvas's Pen.Color.
class THeightColour {
public:
    THeightColour() = default;
    /// Low..High along the whole of Table, heights beyond taking its ends. With a Centre, the
    /// table's middle lies there and each side of it is stretched to its own end; a centre at or
    /// beyond an end leaves that side's colours unused.
    THeightColour(const TColourTable& Table, double Low, double High)
        : Table_(&Table), Low_(Low), High_(High), Span_(High - Low) {}
    THeightColour(const TColourTable& Table, double Low, double High, double Centre)
        : Table_(&Table), Low_(Low), High_(High), Span_(High - Low), Centre_(Centre),
          Centred_(true) {}
    /// Each height's colour from Function, a plain function: a colouring of one's own.
    THeightColour(kernel::TColor (*Function)(double Z)) : Function_(Function) {}
    /// Every height in Colour.
    static THeightColour Constant(kernel::TColor Colour) {
        THeightColour C;
        C.Fixed_ = true;
        C.Colour_ = Colour;
        return C;
    }

    explicit operator bool() const { return Fixed_ || Table_ != nullptr || Function_ != nullptr; }

    /// Where Z falls along the map, 0 to 1; NaN for NaN.
    double Along(double Z) const {
        if (!Centred_) return (Z - Low_) / Span_;
        Z = std::clamp(Z, Low_, High_);
        if (Z < Centre_) return 0.5 - 0.5 * (Centre_ - Z) / (Centre_ - Low_);
        if (Z > Centre_) return 0.5 + 0.5 * (Z - Centre_) / (High_ - Centre_);
        return 0.5;
    }

    kernel::TColor operator()(double Z) const {
        if (Table_ == nullptr) [[unlikely]]
            return Fixed_ ? Colour_ : Function_ ? Function_(Z) : kernel::TColor(0);
        double T = Along(Z);
        if (std::isnan(T)) T = 0.5;
        T = std::clamp(T, 0.0, 1.0);
        return (*Table_)[std::size_t(std::lround(T * (ColourSteps - 1)))];
    }

private:
    const TColourTable* Table_ = nullptr;
    kernel::TColor (*Function_)(double) = nullptr;
    double Low_ = 0.0, High_ = 0.0, Span_ = 0.0, Centre_ = 0.0;
    bool Centred_ = false, Fixed_ = false;
    kernel::TColor Colour_ = 0;
};

/// Heights Low..High along the whole of Map, its middle at Centre when given; a flat range
/// (Low == High) or one that is not finite is the map's colour there: its middle, or with a
/// centre the side Low lies on.
THeightColour HeightColour(double Low, double High, TColourMap Map = TColourMap::Viridis,
                           std::optional<double> Centre = std::nullopt);

/// Colour with its perceived lightness and chroma (OKLab's L, a and b) times Factor (held to
/// 0..1), its hue kept: a shaded colour reads as the same colour in shadow, not as another.
kernel::TColor Darkened(kernel::TColor Colour, double Factor);

/// Colour moved the fraction T (0..1) of the way to white in OKLab: a paler tint of one hue.
kernel::TColor Tinted(kernel::TColor Colour, double T);

/// Colour's perceived lightness, OKLab's L: 0 black to 1 white.
double Lightness(kernel::TColor Colour);

} // namespace wireplot::scenes
