// Axes of a surface's box: three edges with ticks at nice values, their numbers in the data's
// own units and the axes' names, drawn through the plotter so that they turn with the view.
#pragma once

#include "scenes/surface.h"
#include "scenes/ticks.h"
#include "wireplot/kernel/algebra.h"
#include "wireplot/kernel/figure.h"
#include "wireplot/kernel/pantograph.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace wireplot::scenes {

/// What the axes are called: x, y and z unless the data names them.
struct TAxisNames {
    std::string X = "x", Y = "y", Z = "z";
};

/// Places labels so that none overlaps another or leaves its bounds: a label that would is
/// dropped. Each label is written on a white box a little larger than its text, so that no
/// line drawn before it runs through it. Canvas pixels, y down.
class TLabelPlacer {
public:
    explicit TLabelPlacer(kernel::TFigureCanvas& Canvas) : Canvas_(Canvas) {}

    /// The box that Text at Size fills when its Anchor point lies at (X, Y).
    kernel::TRect Box(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) const;
    /// The room kept between labels of Size pixels to the em.
    static int Gap(int Size);
    /// The white margin around a label of Size.
    static int Halo(int Size) { return Size >= 12 ? 2 : 1; }
    /// True when a label of Size filling Box would lie within Bounds and clear of every label
    /// placed so far by Gap(Size).
    bool Fits(const kernel::TRect& Box, int Size, kernel::TRect Bounds) const;
    /// Writes Text in the canvas pen's colour on its white box and keeps the box clear of
    /// later labels.
    void Put(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size);
    /// Puts Text if its box Fits; true when written.
    bool Place(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size,
               kernel::TRect Bounds);
    /// Keeps Box clear of later labels, as if a label filled it.
    void Reserve(kernel::TRect Box) { Placed_.push_back(Box); }

private:
    kernel::TFigureCanvas& Canvas_;
    std::vector<kernel::TRect> Placed_;
};

/// How a view maps the world onto the canvas: Transform takes a world point into the eye's
/// space, where a point (x, y, z) before the eye (z > 0) falls on the canvas pixel
/// (OX + SX x / z, OY - SY y / z), y down. It is within the view when |x| <= z and |y| <= z.
struct TViewMapping {
    kernel::TMatrix Transform;
    double OX = 0.0, OY = 0.0, SX = 1.0, SY = 1.0;

    /// The mapping of Plotter's transformation, viewport and window, perspective.
    static TViewMapping Of(const kernel::TPantoGraph& Plotter);
    /// The mapping a plotter on a canvas of MaxX + 1 by MaxY + 1 pixels has with the window
    /// 0..1 both ways, the viewport View and the transformation Transform.
    static TViewMapping Of(double XMin, double XMax, double YMin, double YMax,
                           const kernel::TMatrix& Transform, int MaxX, int MaxY);
    /// The canvas point of World; false behind the eye, or outside the view unless Anywhere.
    bool ToCanvas(kernel::TVector World, double& X, double& Y, bool Anywhere = false) const;
    /// Distance from the eye along its line of sight; larger is farther.
    double Depth(double X, double Y, double Z) const;
};

/// A text to be written: its anchor point, its anchor and the box it fills there; for a value,
/// the outer end of the tick it labels.
struct TPlacedText {
    int X = 0, Y = 0;
    std::string Text;
    kernel::TAnchor Anchor;
    kernel::TRect Box{};
    double TipX = 0.0, TipY = 0.0;
};

/// Text as wide as it is, or shortened by whole characters and ended with "\u2026" to be at
/// most Width pixels wide at Size; empty when not even that fits.
std::string ShortenedText(const kernel::TFigureCanvas& Canvas, const std::string& Text, int Size,
                          int Width);

/// The texts of one axis as laid out for a view: the values at its ticks (thinned only where
/// they would overlap each other) and its name.
struct TAxisTexts {
    TTicks Ticks; ///< the ticks the values stand at
    std::vector<TPlacedText> Values;
    std::vector<TPlacedText> Names; ///< the name, or nothing when it has none
};

/// The numbers and names of the three axes before they are laid out: measured once for a
/// picture, laid out for any view of it.
class TAxisLabelSet {
public:
    TAxisLabelSet(const kernel::TFigureCanvas& Canvas, const TSurfaceBox& Box,
                  const TAxisNames& Names, int FontSize);
    /// x, y and z laid out for the view Mapping shows. Within Bounds (canvas pixels), a name
    /// too long for the room it has there is shortened; without, a name counts whole where
    /// WholeNames, else as at most NameRoom ems wide, the room a view may be fitted to leave it.
    std::array<TAxisTexts, 3> Lay(const TViewMapping& Mapping,
                                  const kernel::TRect* Bounds = nullptr,
                                  bool WholeNames = true) const;
    static constexpr int NameRoom = 4;
    /// The points of the axis lines and ticks that DrawAxisLines draws, for Mapping's view.
    std::vector<kernel::TVector> LinePoints(const TViewMapping& Mapping) const;
    int FontSize() const { return FontSize_; }

private:
    // An axis's ticks and their texts, measured.
    struct TTickSet {
        TTicks Ticks;
        std::vector<std::string> Texts; // one a tick
        std::vector<kernel::TTextSize> Sizes;
        std::string Name; // the axis's name, and what its values leave out
        kernel::TTextSize NameSize;
        bool Shared = false; // written less the values' common part
        std::size_t Own = 0; // bytes of Name that are the axis's own name, before what follows
    };
    // In the order tried: the usual ticks, fewer for an axis drawn too short to hold their
    // values, then both less the values' common part where that is shorter.
    struct TAxis {
        std::vector<TTickSet> Sets;
    };
    const kernel::TFigureCanvas& Canvas_;
    const TSurfaceBox& Box_;
    int FontSize_;
    std::array<TAxis, 3> Axes_;
};

/// The lines of the axes of Box: the two edges of the box's floor nearest the eye (x and y)
/// and one upright edge at the floor's corner farthest left on the canvas (z), each with tick
/// marks at Ticks (x, y and z), in the canvas pen's colour, through Plotter's current
/// transformation and viewport.
void DrawAxisLines(kernel::TPantoGraph& Plotter, const TSurfaceBox& Box,
                   const std::array<TTicks, 3>& Ticks);

/// The numbers at the ticks of DrawAxisLines and the axes' names, each placed by Placer
/// within Bounds: the heights first; a value that meets a label already there is left out.
void DrawAxisLabels(const std::array<TAxisTexts, 3>& Texts, int FontSize, kernel::TRect Bounds,
                    TLabelPlacer& Placer);

} // namespace wireplot::scenes
