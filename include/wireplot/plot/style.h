// How a picture of a surface is drawn: every option the command line has, each unset one taking
// its default. A user's surface is drawn with hidden lines, axes and its title by default; the
// built-in surface as its four plain coloured views.
#pragma once

#include "wireplot/plot/export.h"

#include <optional>
#include <string>
#include <string_view>

namespace wireplot::plot {

/// An eye looking at the middle of the surface's box, +z up: azimuth and elevation in degrees
/// (elevation -90 to 90), distance in the box's units (the box is 4 wide; 6 to 100000).
struct TView {
    double Azimuth = 0.0;
    double Elevation = 0.0;
    double Distance = 15.0;
};

/// A light far away, as the viewer sees it: azimuth in degrees to the right of the eye
/// (negative to the left), elevation in degrees above the ground (-90 to 90).
struct TLight {
    double Azimuth = -45.0;
    double Elevation = 45.0;
};

/// The style of a picture; an option left empty takes its default.
struct TStyle {
    /// Hides the parts of the mesh behind the surface; default on for a user's surface.
    std::optional<bool> Hidden;
    /// Axes with ticks, values and names; default on for a user's surface.
    std::optional<bool> Axes;
    /// "height": the surface coloured by height, with a colour bar (the default for a user's
    /// surface); "none": each view in its own colour (the default for the built-in surface).
    std::optional<std::string> Colour;
    /// One line at the top; default the surface's title (none for the built-in surface); empty
    /// for none. At most 1000 characters; control characters become spaces.
    std::optional<std::string> Title;
    /// The camera of the one view that fills the picture; default azimuth 30, elevation 30,
    /// distance 15 where there is one view.
    std::optional<TView> View;
    /// "one": one view that fills the picture (the default for a user's surface); "four": the
    /// four views (the default for the built-in surface). A view given is one view.
    std::optional<std::string> Layout;
    /// The names of the axes, at most 200 characters each; default x, y and z, or the names
    /// of a file's header.
    std::optional<std::string> XLabel, YLabel, ZLabel;

    /// Every cell filled, hiding what lies behind; default on for a user's surface drawn with
    /// hidden lines. Needs hidden lines.
    std::optional<bool> Fill;
    /// A light that shades the filled cells: default on where they are filled.
    std::optional<bool> Lit;
    /// Where the light stands; default from the viewer's upper left (-45, 45).
    std::optional<TLight> Light;
    /// The lines over a filled surface: "auto" (the default: enough to follow its shape, at
    /// least 6 pixels apart), "all" or "none". A surface not filled has every line.
    std::optional<std::string> Lines;
    /// Contour lines at up to this many (1 to 50) levels at nice values, on the surface and
    /// on the floor of its box, marked on the colour bar; default none.
    std::optional<int> Contours;
    /// Lines and the edges of fills smoothed in a PNG and a window; default on for a user's
    /// surface, off for the built-in one, whose pixels stay exactly as they are. SVG and PDF
    /// leave smoothing to their viewer.
    std::optional<bool> Antialias;

    /// Pixels of a picture written as a file or bytes, each side 1 to 32767.
    int Width = 800;
    int Height = 800;
    /// Pixels an inch of a picture written as a file or bytes, 10 to 2400 (default 96): a PNG
    /// records it, an SVG or a PDF is Width / Dpi inches wide. Given, text and lines are in
    /// points, so that a picture at 600 dpi is the one at 300 dpi at twice the pixels.
    std::optional<double> Dpi;
    /// The text of values and names in points, 1 to 200 (the title a third larger); default
    /// 8 points where Dpi or LineWidth is given, else text that grows with the picture up to
    /// 24 pixels.
    std::optional<double> FontSize;
    /// Lines in points, over 0 and at most 28; default 0.5 points where Dpi or FontSize is
    /// given, else one pixel.
    std::optional<double> LineWidth;
    /// Threads that draw: 0 leaves the library's setting (SetThreads), any other number sets
    /// it before the picture is drawn. The picture is the same with any number.
    int Threads = 0;
};

/// "AZ,EL" or "AZ,EL,DIST" in degrees, degrees and box units (DIST by default 15); throws
/// EInput as the command line's --view does.
WIREPLOT_PLOT_EXPORT TView ParseView(std::string_view Text);

/// "AZ,EL" in degrees (EL -90 to 90); throws EInput as the command line's --light does.
WIREPLOT_PLOT_EXPORT TLight ParseLight(std::string_view Text);

/// A whole number of contour levels, 1 to 50; throws EInput as the command line's --contours
/// does.
WIREPLOT_PLOT_EXPORT int ParseContours(std::string_view Text);

/// Throws EInput, as the command line does, for the first value of Style that cannot be drawn:
/// a colouring other than "height" or "none", a view out of range, a light out of range, lines
/// other than "auto", "all" or "none", contours other than 1 to 50, a fill without hidden lines, a
/// layout other than "one" or "four" (or "four" with a view), a title or an axis name too long, a
/// size, a dpi, a font size or a line width out of bounds.
WIREPLOT_PLOT_EXPORT void CheckStyle(const TStyle& Style);

/// Text in points of a picture in print units, where its style gives none.
inline constexpr double DefaultFontSize = 8.0;

/// Whether Style asks for text and lines in print units: a Dpi, a FontSize or a LineWidth.
inline bool PrintUnits(const TStyle& Style) {
    return Style.Dpi || Style.FontSize || Style.LineWidth;
}

/// Threads the library draws with from now on: 1 (the default) the calling thread alone; 0
/// one a core; at most 256 are used.
WIREPLOT_PLOT_EXPORT void SetThreads(int Count);

} // namespace wireplot::plot
