// How a picture of a surface is drawn: every option the command line has, each unset one taking
// its default. A user's surface is drawn with hidden lines, axes and its title by default; the
// built-in surface as its four plain coloured views.
#pragma once

#include "wireplot/plot/export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wireplot::plot {

/// An eye looking at the middle of the surface's box, +z up: azimuth and elevation in degrees
/// (elevation -90 to 90), distance in the box's units (the box is 4 wide; 6 to 100000).
struct TView {
    double Azimuth = 0.0;   ///< degrees
    double Elevation = 0.0; ///< degrees, -90 to 90
    double Distance = 15.0; ///< the box's units, 6 to 100000
};

/// A light far away, as the viewer sees it: azimuth in degrees to the right of the eye
/// (negative to the left), elevation in degrees above the ground (-90 to 90).
struct TLight {
    double Azimuth = -45.0;  ///< degrees to the right of the eye
    double Elevation = 45.0; ///< degrees above the ground, -90 to 90
};

/// How the box's sides are proportioned.
enum class TAspectKind : std::uint8_t {
    Auto,  ///< x:y as the range has them, z to a fixed share of the box
    Ratio, ///< X:Y:Z, whatever the range: 1:1:1 is a cube
    Data,  ///< x, y and z in one unit: a surface in metres over metres in its true relief
};

/// The box's proportions: X, Y and Z (each a finite number above 0) for TAspectKind::Ratio.
struct TAspect {
    TAspectKind Kind = TAspectKind::Auto; ///< how the sides are proportioned
    /// The sides' proportions, for TAspectKind::Ratio: numbers above 0.
    ///@{
    double X = 1.0, Y = 1.0, Z = 1.0;
    ///@}
};

/// The page under the picture: a colour, or none (transparent).
struct TBackground {
    /// A PNG with alpha (transparent where nothing is drawn), an SVG or PDF page with nothing
    /// under the drawing. A window draws on its own white.
    bool None = false;
    std::uint32_t Rgb = 0xFFFFFF; ///< the page's colour, 0xRRGGBB, when not None
};

/// How the surface is coloured.
enum class TColour : std::uint8_t {
    Height, ///< by height, with a colour bar: the default for a user's surface
    None,   ///< each view in its own colour: the default for the built-in surface
};

/// How the picture is cut.
enum class TLayout : std::uint8_t {
    One,  ///< one view that fills the picture: the default for a user's surface
    Four, ///< the four views: the default for the built-in surface
};

/// The lines over a filled surface.
enum class TLines : std::uint8_t {
    Auto, ///< enough to follow its shape, at least 6 pixels apart: the default
    All,  ///< every grid line
    None, ///< none
};

/// The colours by height: sequential maps from dark to light, a grey ramp, and a diverging map
/// from blue through white to red, equally light at equal distances either side of its middle.
enum class TColourMap : std::uint8_t { Viridis, Cividis, Magma, Inferno, Plasma, Grey, Diverging };

/// The heights a colour map spans, Lo below Hi, in the data's units; an end that is NaN is the
/// data's own.
struct TColourLimits {
    double Lo = 0.0; ///< the height of the map's first colour; NaN for the data's lowest
    double Hi = 1.0; ///< the height of the map's last colour; NaN for the data's highest
};

/// The style of a picture; an option left empty takes its default. StyleOptions()
/// (wireplot/plot/options.h) sets these fields from text as the command line does.
struct TStyle {
    /// Hides the parts of the mesh behind the surface; default on for a user's surface.
    std::optional<bool> Hidden;
    /// Axes with ticks, values and names; default on for a user's surface.
    std::optional<bool> Axes;
    /// How the surface is coloured.
    std::optional<TColour> Colour;
    /// One line at the top; default the surface's title (none for the built-in surface); empty
    /// for none. At most 1000 characters; control characters become spaces.
    std::optional<std::string> Title;
    /// The camera of the one view that fills the picture; default azimuth 30, elevation 30,
    /// distance 15 where there is one view.
    std::optional<TView> View;
    /// How the picture is cut; a view given is one view.
    std::optional<TLayout> Layout;
    /// The names of the axes, at most 200 characters each; default x, y and z, or the names
    /// of a file's header.
    ///@{
    std::optional<std::string> XLabel, YLabel, ZLabel;
    ///@}

    /// Every cell filled, hiding what lies behind; default on for a user's surface drawn with
    /// hidden lines. Needs hidden lines.
    std::optional<bool> Fill;
    /// A light that shades the filled cells: default on where they are filled.
    std::optional<bool> Lit;
    /// Where the light stands; default from the viewer's upper left (-45, 45).
    std::optional<TLight> Light;
    /// The lines over a filled surface; a surface not filled has every line.
    std::optional<TLines> Lines;
    /// Contour lines at up to this many (1 to 50) levels at nice values, on the surface and
    /// on the floor of its box, marked on the colour bar; default none.
    std::optional<int> Contours;
    /// Contour lines at these heights (at most 50 finite numbers) in place of a count; not with
    /// Contours.
    std::optional<std::vector<double>> ContourValues;
    /// The colour map of colour by height; default viridis. Asking for it, limits, a centre
    /// or a label colours by height unless Colour is TColour::None.
    std::optional<TColourMap> ColourMap;
    /// The heights the map spans, those beyond taking its end colours (the bar then ends in a
    /// triangle); default the data's range.
    std::optional<TColourLimits> ColourLimits;
    /// The height at the map's middle, each side stretched to its own end: sea level for a
    /// diverging map over land and sea. Default none: the map evenly over its range.
    std::optional<double> ColourCentre;
    /// The colour bar's name, at most 200 characters; default the z axis's name.
    std::optional<std::string> ColourLabel;
    /// Lines and the edges of fills smoothed in a PNG and a window; default on for a user's
    /// surface, off for the built-in one, whose pixels stay exactly as they are. SVG and PDF
    /// leave smoothing to their viewer.
    std::optional<bool> Antialias;
    /// The box's proportions; default Auto: the range's x:y, z to a fixed share.
    std::optional<TAspect> Aspect;
    /// Multiplies the box's height (a finite number above 0; default 1): with the aspect Data a
    /// vertical exaggeration (3: the relief three times its true height); with Auto or a ratio,
    /// the box three times as high for the same width (the whole box then shrunk to fit).
    std::optional<double> ZScale;
    /// The page: default white.
    std::optional<TBackground> Background;

    /// Pixels of a picture written as a file or bytes, each side 1 to 32767.
    ///@{
    int Width = 800;
    int Height = 800;
    ///@}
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

/// Levels at chosen heights, "V1,V2,..." (one alone "V,"), at most 50; rising, each once.
/// Throws EInput as the command line's --contours does for values.
WIREPLOT_PLOT_EXPORT std::vector<double> ParseContourValues(std::string_view Text);

/// "viridis", "cividis", "magma", "inferno", "plasma", "grey" (or "gray") or "blue-white-red";
/// throws EInput naming them for anything else.
WIREPLOT_PLOT_EXPORT TColourMap ParseColourMap(std::string_view Text);

/// "LO:HI" in numbers, LO below HI, either end left empty for the data's own ("LO:", ":HI");
/// throws EInput otherwise.
WIREPLOT_PLOT_EXPORT TColourLimits ParseColourLimits(std::string_view Text);

/// A finite number; throws EInput otherwise.
WIREPLOT_PLOT_EXPORT double ParseColourCentre(std::string_view Text);

/// "X:Y:Z" (numbers above 0), "data" or "auto"; throws EInput as the command line's --aspect
/// does.
WIREPLOT_PLOT_EXPORT TAspect ParseAspect(std::string_view Text);

/// A finite number above 0; throws EInput as the command line's --zscale does.
WIREPLOT_PLOT_EXPORT double ParseZScale(std::string_view Text);

/// "white", "none" or "#rrggbb"; throws EInput as the command line's --background does.
WIREPLOT_PLOT_EXPORT TBackground ParseBackground(std::string_view Text);

/// Throws EInput, as the command line does, for the first value of Style that cannot be drawn:
/// a view out of range, a light out of range, contours other than 1 to 50, a fill without
/// hidden lines, the layout "four" with a view, a title or an axis name too long, a size out of
/// bounds, contour values not finite or too many (or with a count), colour limits not finite or
/// LO not below HI, a colour centre not finite, a colour label too long, a dpi, a font size
/// or a line width out of bounds.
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
