// Axes of a surface's box: three edges with ticks at nice values, their numbers in the data's
// own units and the axes' names, drawn through the plotter so that they turn with the view.
#pragma once

#include "scenes/surface.h"
#include "wireplot/kernel/figure.h"
#include "wireplot/kernel/pantograph.h"

#include <string>
#include <string_view>
#include <vector>

namespace scenes {

/// What the axes are called: x, y and z unless the data names them.
struct TAxisNames {
    std::string X = "x", Y = "y", Z = "z";
};

/// Places labels so that none overlaps another or leaves its bounds: a label that would is
/// dropped. Canvas pixels, y down.
class TLabelPlacer {
public:
    explicit TLabelPlacer(kernel::TFigureCanvas& Canvas) : Canvas_(Canvas) {}

    /// The box that Text at Size fills when its Anchor point lies at (X, Y).
    kernel::TRect Box(int X, int Y, std::string_view Text, kernel::TAnchor Anchor, int Size) const;
    /// The room kept between labels of Size pixels to the em.
    static int Gap(int Size);
    /// True when a label of Size filling Box would lie within Bounds and clear of every label
    /// placed so far by Gap(Size).
    bool Fits(const kernel::TRect& Box, int Size, kernel::TRect Bounds) const;
    /// Writes Text in the canvas pen's colour and keeps its box clear of later labels.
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

/// The lines of the axes of Box: the two edges of the box's floor nearest the eye (x and y)
/// and one upright edge at the floor's corner farthest left on the canvas (z), each with tick
/// marks, in the canvas pen's colour, through Plotter's current transformation and viewport.
void DrawAxisLines(kernel::TPantoGraph& Plotter, const TSurfaceBox& Box);

/// The numbers at the ticks of DrawAxisLines and the axes' names, each placed by Placer
/// within Bounds, FontSize pixels to the em.
void DrawAxisLabels(kernel::TPantoGraph& Plotter, const TSurfaceBox& Box, const TAxisNames& Names,
                    int FontSize, kernel::TRect Bounds, TLabelPlacer& Placer);

} // namespace scenes
