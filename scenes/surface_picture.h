// A picture of a surface that a reader can trust: its title, the four views (or one view that
// fills the picture), axes with values in the data's own units, hidden lines, and colour by
// height with a colour bar. With nothing of that asked for, the picture is the surface scene's
// own four views, line for line.
//
// The whole road, for any caller (the command line, the windows, a Python module):
//   TSurfaceStyle Style = ResolveSurfaceStyle(Request, UserSurface, DefaultTitle);
//   DrawSurfacePicture(Canvas, FittedGrid, Box, Style);
// where FittedGrid and Box come from FitIntoBuiltInBox (scenes/surface.h), or are the
// built-in surface's heights and BuiltInBox().
#pragma once

#include "scenes/axes.h"
#include "scenes/colour_map.h"
#include "scenes/contours.h"
#include "scenes/hooks.h"
#include "scenes/surface.h"
#include "scenes/views.h"
#include "wireplot/kernel/figure.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wireplot::scenes {

/// A grid fitted into the built-in box and the box that tells where its data was.
struct TFittedSurface {
    THeightGrid Grid;
    TSurfaceBox Box;
};

/// A light far away, as the viewer sees it: Azimuth degrees to the right of the eye (negative
/// to the left), Elevation degrees above the ground's plane.
struct TLight {
    double Azimuth = -45.0;
    double Elevation = 45.0;
    friend bool operator==(const TLight&, const TLight&) = default;
};

/// The heights the colour map spans, in the data's units: those beyond take its end colours. An
/// end that is NaN is the data's own.
struct TColourLimits {
    double Lo = 0.0, Hi = 1.0;
    friend bool operator==(const TColourLimits&, const TColourLimits&) = default;
};

/// Which grid lines a filled surface shows: enough to follow its shape (lines at least
/// LineSpacing screen pixels apart), every one, or none.
enum class TLines : std::uint8_t { Auto, All, None };

/// The nearest that the lines of TLines::Auto stand, in screen pixels: device pixels, but on a
/// page at a printer's resolution its canvas's TextScale of them each.
inline constexpr double LineSpacing = 6.0;

/// The page under a picture: a colour, or none (a PNG with alpha, an SVG or PDF page left bare).
struct TBackground {
    bool None = false;
    kernel::TColor Colour = kernel::clWhite; ///< when not None
    friend bool operator==(const TBackground&, const TBackground&) = default;
};

/// What a picture of a surface shows beyond its mesh; everything off is the plain picture.
struct TSurfaceStyle {
    bool Hidden = false;         ///< the parts of the mesh behind the surface are not drawn
    bool Axes = false;           ///< three edges of the box with ticks, values and names
    bool ColourByHeight = false; ///< the mesh coloured by height, a colour bar beside the views
    std::string Title;           ///< one line at the top; empty for none
    /// One perspective view that fills the picture, in place of the four views.
    std::optional<TCamera> View;
    /// The mesh's colour in that one view when not coloured by height.
    kernel::TColor ViewColour = SurfaceViews[0].Color;
    TAxisNames Names; ///< what the axes are called
    /// Every cell filled, coloured by height or in a pale tint of the view's colour; needs
    /// Hidden, whose order of the cells hides what lies behind.
    bool Fill = false;
    std::optional<TLight> Light; ///< shades the filled cells
    TLines Lines = TLines::Auto; ///< the lines over a filled surface; a mesh has them all
    /// Contour lines at up to this many nice levels, on the surface and on the box's floor,
    /// marked on the colour bar; 0 for none.
    int Contours = 0;
    /// Contour lines at these heights (the data's units, rising, none twice) in place of a count.
    std::vector<double> ContourValues;
    /// The colours by height.
    TColourMap ColourMap = TColourMap::Viridis;
    /// The heights the map spans; the data's range where unset.
    std::optional<TColourLimits> ColourLimits;
    /// The height (data's units) at the map's middle, each side stretched to its end.
    std::optional<double> ColourCentre;
    /// The colour bar's name; the z axis's name where unset.
    std::optional<std::string> ColourLabel;
    /// Lines and the edges of fills smoothed on a canvas that keeps pixels.
    bool Antialias = false;
    /// The box's proportions, and how many times its height is stretched (finite, above 0).
    TAspect Aspect;
    double ZScale = 1.0;
    /// The page's ground, which the output a picture is written to takes (the canvas's Paper).
    TBackground Background;
    /// The values' and names' text in points (the title a third larger), on a canvas whose
    /// TextScale pixels are a 96th of an inch; 0 for text that grows with the picture.
    double FontPoints = 0.0;

    /// Whether the box is reshaped from the fitted one (ShapedBox).
    bool Shaped() const { return Aspect.Kind != TAspect::TKind::Fitted || ZScale != 1.0; }
    /// True when nothing beyond the plain views is asked for (smoothed or not).
    bool Plain() const {
        return !Hidden && !Axes && !ColourByHeight && Title.empty() && !Fill && Contours == 0 &&
               ContourValues.empty();
    }
};

/// How the picture is cut: one view that fills it, or the scene's four quarters.
enum class TPictureLayout : std::uint8_t { One, Four };

/// What a caller asked for; what is left unset takes its default.
struct TSurfaceRequest {
    std::optional<bool> Hidden;
    std::optional<bool> Axes;
    std::optional<bool> ColourByHeight;
    std::optional<std::string> Title;
    std::optional<TCamera> View;
    std::optional<TPictureLayout> Layout;
    std::optional<std::string> XLabel, YLabel, ZLabel; ///< the axes' names
    std::optional<bool> Fill;
    std::optional<bool> Lit;     ///< a light at all
    std::optional<TLight> Light; ///< where the light stands, when there is one
    std::optional<TLines> Lines;
    std::optional<int> Contours;
    std::optional<std::vector<double>> ContourValues; ///< chosen levels, not with Contours
    std::optional<TColourMap> ColourMap;
    std::optional<TColourLimits> ColourLimits;
    std::optional<double> ColourCentre;
    std::optional<std::string> ColourLabel;
    std::optional<bool> Antialias;
    std::optional<TAspect> Aspect;
    std::optional<double> ZScale;
    std::optional<TBackground> Background;
    std::optional<double> FontPoints;
};

/// A value of a style that cannot be drawn: the text says which and why, in one line.
class TStyleError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// The text sizes a picture's values may have, in points.
inline constexpr double MinFontPoints = 1.0, MaxFontPoints = 200.0;

/// The longest title, in characters.
inline constexpr std::size_t MaxTitleCharacters = 1000;
/// The eye's distance of a view given without one: the explore window's first.
inline constexpr double DefaultViewDistance = 15.0;
/// The eye's distances a view may have: nearer, the eye stands among the box and its labels,
/// which no view can frame; farther, the perspective no longer changes a pixel while the
/// doubles lose the picture's size.
inline constexpr double NearestViewDistance = 6.0, FarthestViewDistance = 1e5;
/// The longest name of an axis, in characters.
inline constexpr std::size_t MaxAxisNameCharacters = 200;
/// The one view of a picture not given a camera: from above at about the angle a reader looks
/// at a model on a table, where relief reads well.
inline constexpr TCamera DefaultCamera{30.0, 30.0, DefaultViewDistance};

/// The style Request asks for, checked. Hidden lines, axes, the title DefaultTitle, one view
/// from DefaultCamera, colour by height, filled cells under a light and smoothed lines are on by
/// default for a user's surface (UserSurface); the built-in one keeps its plain four views unless
/// asked otherwise. A view asked for is one view; a fill asked for hides (unless hidden lines are
/// asked off, which is refused) and is lit unless the light is asked off. Control characters of a
/// title or name become spaces. Throws TStyleError for a title over MaxTitleCharacters, a name over
/// MaxAxisNameCharacters, a view that CheckView refuses, a view with the four-view layout, a light
/// that CheckLight refuses, contours that CheckContours or CheckContourValues refuses (or both a
/// count and values), colour limits or a centre their checks refuse, a colour map not known, a
/// colour label over MaxAxisNameCharacters, a text size that CheckFontPoints refuses, or a fill
/// without hidden lines. A colour map,
/// limits, centre or label asked for colours by height unless colour is asked off.
TSurfaceStyle ResolveSurfaceStyle(const TSurfaceRequest& Request, bool UserSurface,
                                  std::string_view DefaultTitle);

/// Throws TStyleError unless the camera is finite, its elevation within -90..90 degrees and
/// its distance within NearestViewDistance..FarthestViewDistance.
void CheckView(TCamera View);
/// "AZ,EL" or "AZ,EL,DIST" in degrees, degrees and world units, DIST by default
/// DefaultViewDistance; checked by CheckView. Throws TStyleError.
TCamera ParseView(std::string_view Text);
/// "height" (true) or "none" (false); throws TStyleError for anything else.
bool ParseColouring(std::string_view Text);
/// Throws TStyleError unless the light's angles are finite and its elevation within -90..90.
void CheckLight(TLight Light);
/// "AZ,EL" in degrees, checked by CheckLight. Throws TStyleError.
TLight ParseLight(std::string_view Text);
/// "auto", "all" or "none"; throws TStyleError for anything else.
TLines ParseLines(std::string_view Text);
/// Throws TStyleError unless Count is 1 to MaxContours.
void CheckContours(int Count);
/// A whole number 1 to MaxContours; throws TStyleError for anything else.
int ParseContours(std::string_view Text);
/// Throws TStyleError unless Values are 1 to MaxContours finite numbers.
void CheckContourValues(std::span<const double> Values);
/// Levels at chosen heights: "V1,V2,..." in numbers, one alone written "V,"; checked by
/// CheckContourValues, rising and each once. Throws TStyleError.
std::vector<double> ParseContourValues(std::string_view Text);
/// One of ColourMapNames ("gray" is "grey"); throws TStyleError naming them all otherwise.
TColourMap ParseColourMap(std::string_view Text);
/// Throws TStyleError unless Lo and Hi are finite and Lo below Hi.
void CheckColourLimits(TColourLimits Limits);
/// "LO:HI" in numbers, either end left empty for the data's own ("LO:", ":HI"), checked by
/// CheckColourLimits. Throws TStyleError.
TColourLimits ParseColourLimits(std::string_view Text);
/// Throws TStyleError unless Centre is a finite number.
void CheckColourCentre(double Centre);
/// A finite number. Throws TStyleError.
double ParseColourCentre(std::string_view Text);
/// Text from a user on one line: control characters become spaces.
std::string OneLine(std::string_view Text);
/// "one" or "four"; throws TStyleError for anything else.
TPictureLayout ParseLayout(std::string_view Text);
/// Throws TStyleError unless a given aspect's parts are finite numbers above 0.
void CheckAspect(const TAspect& Aspect);
/// "X:Y:Z" (three numbers above 0), "data" or "auto" (the fitted box); throws TStyleError for
/// anything else.
TAspect ParseAspect(std::string_view Text);
/// Throws TStyleError unless Scale is a finite number above 0.
void CheckZScale(double Scale);
/// A finite number above 0; throws TStyleError for anything else.
double ParseZScale(std::string_view Text);
/// "white", "none" or "#rrggbb"; throws TStyleError for anything else.
TBackground ParseBackground(std::string_view Text);
/// Throws TStyleError unless Points is MinFontPoints to MaxFontPoints.
void CheckFontPoints(double Points);

/// Draws the picture of Grid (as fitted into the built-in box, Box telling where its data
/// was) on Canvas as Style asks, in the box Style shapes (ShapedBox): the title at the top, the
/// colour bar at the right, and the four views (each in its own colour, or coloured by height) or
/// Style.View filling the rest. With Style.Plain() it is DrawSurface's picture (or
/// DrawSurfaceView's, for one view) exactly. LineDone runs after each mesh line, or each row of
/// cells with hidden lines. With more than one thread the views are drawn on threads and Canvas
/// gets the same calls; Waiting lets pending work run while a view is awaited. A grid with fewer
/// heights than points draws nothing.
void DrawSurfacePicture(kernel::TFigureCanvas& Canvas, const THeightGrid& Grid,
                        const TSurfaceBox& Box, const TSurfaceStyle& Style,
                        const THook& LineDone = {}, const THook& Waiting = {});

/// The axes' texts of each view of DrawSurfacePicture's picture on Canvas, as it lays them out
/// (before the values that meet another label are left out): what a test measures the drawn
/// picture against. Empty without axes.
std::vector<std::array<TAxisTexts, 3>> LaidOutAxisTexts(const kernel::TFigureCanvas& Canvas,
                                                        const TSurfaceBox& Box,
                                                        const TSurfaceStyle& Style);

/// Runs Draw with Canvas smoothed (SetAntialias) when Smooth, and smoothing off again however
/// Draw ends.
void Smoothed(kernel::TFigureCanvas& Canvas, bool Smooth, const std::function<void()>& Draw);

/// Grid as a mesh with Plotter's settings, each segment in Colour of its mean height; a plain
/// DrawMesh in the canvas pen's colour when Colour is empty. LineDone after each line.
void DrawColouredMesh(kernel::TPantoGraph& Plotter, kernel::TCanvas& Canvas,
                      const THeightGrid& Grid, const THeightColour& Colour,
                      const THook& LineDone = {});

} // namespace wireplot::scenes
