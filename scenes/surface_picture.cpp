#include "scenes/surface_picture.h"

#include "scenes/hidden.h"
#include "scenes/threads.h"
#include "scenes/ticks.h"
#include "wireplot/kernel/algebra.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace wireplot::scenes {

// --- The style ----------------------------------------------------------------------------------

namespace {

std::size_t Characters(std::string_view Utf8) {
    // Every byte but a continuation byte starts a character.
    return std::size_t(std::count_if(Utf8.begin(), Utf8.end(), [](char C) {
        return (static_cast<unsigned char>(C) & 0xc0) != 0x80;
    }));
}

// A number of Option's value; one beyond the doubles, such as 1e-400, is refused as the
// formula and the files of heights refuse it.
bool ParseNumber(std::string_view Text, double& Value, std::string_view Option) {
    while (!Text.empty() && Text.front() == ' ')
        Text.remove_prefix(1);
    while (!Text.empty() && Text.back() == ' ')
        Text.remove_suffix(1);
    const std::string_view Given = Text;
    if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
    if (Text.empty()) return false;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (End != Text.data() + Text.size()) return false;
    if (Error == std::errc::result_out_of_range) {
        std::string Shown = OneLine(Given.substr(0, 40));
        if (Given.size() > 40) Shown += "...";
        throw TStyleError(std::string(Option) + ": number out of range: \"" + Shown + "\"");
    }
    return Error == std::errc() && std::isfinite(Value);
}

} // namespace

std::string OneLine(std::string_view Text) {
    std::string Line(Text);
    for (char& C : Line)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f) C = ' ';
    return Line;
}

void CheckView(TCamera View) {
    if (!std::isfinite(View.Azimuth) || !std::isfinite(View.Elevation) ||
        !std::isfinite(View.Distance))
        throw TStyleError("view needs finite numbers");
    if (View.Elevation < -90.0 || View.Elevation > 90.0)
        throw TStyleError("view elevation must lie within -90 to 90 degrees");
    if (!(View.Distance >= NearestViewDistance && View.Distance <= FarthestViewDistance))
        throw TStyleError("view distance must lie within 6 to 100000 (the box is 4 wide)");
}

TCamera ParseView(std::string_view Text) {
    std::vector<std::string_view> Parts;
    for (std::size_t From = 0;;) {
        const std::size_t Comma = Text.find(',', From);
        Parts.push_back(Text.substr(From, Comma == std::string_view::npos ? Comma : Comma - From));
        if (Comma == std::string_view::npos) break;
        From = Comma + 1;
    }
    TCamera View{0.0, 0.0, DefaultViewDistance};
    const bool Numbers = (Parts.size() == 2 || Parts.size() == 3) &&
                         ParseNumber(Parts[0], View.Azimuth, "view") &&
                         ParseNumber(Parts[1], View.Elevation, "view") &&
                         (Parts.size() == 2 || ParseNumber(Parts[2], View.Distance, "view"));
    if (!Numbers) {
        std::string Shown = OneLine(Text.substr(0, 40));
        if (Text.size() > 40) Shown += "...";
        throw TStyleError("view \"" + Shown + "\" is not AZ,EL or AZ,EL,DIST in numbers");
    }
    CheckView(View);
    return View;
}

namespace {

std::string Shown(std::string_view Text) {
    std::string Line = OneLine(Text.substr(0, 40));
    if (Text.size() > 40) Line += "...";
    return Line;
}

} // namespace

bool ParseColouring(std::string_view Text) {
    if (Text == "height") return true;
    if (Text == "none") return false;
    throw TStyleError("colour \"" + Shown(Text) +
                      "\" is not known: the colourings are \"height\" and \"none\"");
}

void CheckLight(TLight Light) {
    if (!std::isfinite(Light.Azimuth) || !std::isfinite(Light.Elevation))
        throw TStyleError("light needs finite numbers");
    if (Light.Elevation < -90.0 || Light.Elevation > 90.0)
        throw TStyleError("light elevation must lie within -90 to 90 degrees");
}

TLight ParseLight(std::string_view Text) {
    const std::size_t Comma = Text.find(',');
    TLight Light;
    if (Comma == std::string_view::npos || Text.find(',', Comma + 1) != std::string_view::npos ||
        !ParseNumber(Text.substr(0, Comma), Light.Azimuth, "light") ||
        !ParseNumber(Text.substr(Comma + 1), Light.Elevation, "light"))
        throw TStyleError("light \"" + Shown(Text) + "\" is not AZ,EL in numbers");
    CheckLight(Light);
    return Light;
}

TLines ParseLines(std::string_view Text) {
    if (Text == "auto") return TLines::Auto;
    if (Text == "all") return TLines::All;
    if (Text == "none") return TLines::None;
    throw TStyleError("lines \"" + Shown(Text) +
                      "\" is not known: the choices are \"auto\", \"all\" and \"none\"");
}

TPictureLayout ParseLayout(std::string_view Text) {
    if (Text == "one") return TPictureLayout::One;
    if (Text == "four") return TPictureLayout::Four;
    std::string Shown = OneLine(Text.substr(0, 40));
    if (Text.size() > 40) Shown += "...";
    throw TStyleError("layout \"" + Shown +
                      "\" is not known: the layouts are \"one\" and \"four\"");
}

void CheckFontPoints(double Points) {
    if (!(Points >= MinFontPoints && Points <= MaxFontPoints))
        throw TStyleError("font size must lie within 1 to 200 points");
}

void CheckContours(int Count) {
    if (Count < 1 || Count > MaxContours)
        throw TStyleError("contours " + std::to_string(Count) + " is out of bounds: 1 to " +
                          std::to_string(MaxContours) + " levels");
}

int ParseContours(std::string_view Text) {
    int Count = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Count);
    if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
        throw TStyleError("contours \"" + Shown(Text) + "\" is not a number of levels, 1 to " +
                          std::to_string(MaxContours));
    CheckContours(Count);
    return Count;
}

void CheckContourValues(std::span<const double> Values) {
    if (Values.empty() || Values.size() > std::size_t(MaxContours))
        throw TStyleError("contours: " + std::to_string(Values.size()) +
                          " values is out of bounds: 1 to " + std::to_string(MaxContours) +
                          " levels");
    for (const double V : Values)
        if (!std::isfinite(V)) throw TStyleError("contours: a level is not a finite number");
}

std::vector<double> ParseContourValues(std::string_view Text) {
    std::vector<double> Values;
    const std::string_view Whole = Text;
    // "V," is the one value V: the comma says values, not a count.
    if (!Text.empty() && Text.back() == ',' && Text.find(',') == Text.size() - 1)
        Text.remove_suffix(1);
    for (std::size_t From = 0;;) {
        const std::size_t Comma = Text.find(',', From);
        const std::string_view Part =
            Text.substr(From, Comma == std::string_view::npos ? Comma : Comma - From);
        double V = 0.0;
        if (!ParseNumber(Part, V, "contours"))
            throw TStyleError("contours \"" + Shown(Whole) +
                              "\" is not a number of levels nor levels V1,V2,... in numbers");
        // Counted as read: a list far too long is refused before it is all held.
        if (Values.size() == std::size_t(MaxContours))
            throw TStyleError("contours: more than " + std::to_string(MaxContours) +
                              " values; at most " + std::to_string(MaxContours) +
                              " levels are allowed");
        Values.push_back(V);
        if (Comma == std::string_view::npos) break;
        From = Comma + 1;
    }
    CheckContourValues(Values);
    std::sort(Values.begin(), Values.end());
    Values.erase(std::unique(Values.begin(), Values.end()), Values.end());
    return Values;
}

TColourMap ParseColourMap(std::string_view Text) {
    for (std::size_t k = 0; k < ColourMapNames.size(); ++k)
        if (Text == ColourMapNames[k]) return TColourMap(k);
    if (Text == "gray") return TColourMap::Grey;
    std::string Known;
    for (const std::string_view Name : ColourMapNames)
        Known += std::string(Known.empty() ? "" : ", ") + std::string(Name);
    throw TStyleError("colour map \"" + Shown(Text) + "\" is not known: the maps are " + Known);
}

void CheckColourLimits(TColourLimits Limits) {
    // An open end (NaN) is the data's own; one at least is given.
    const bool OpenLo = std::isnan(Limits.Lo), OpenHi = std::isnan(Limits.Hi);
    if ((OpenLo && OpenHi) || std::isinf(Limits.Lo) || std::isinf(Limits.Hi))
        throw TStyleError("colour limits need finite numbers");
    if (!OpenLo && !OpenHi && !(Limits.Lo < Limits.Hi))
        throw TStyleError("colour limits LO:HI need LO below HI");
}

TColourLimits ParseColourLimits(std::string_view Text) {
    const std::size_t Colon = Text.find(':');
    TColourLimits Limits;
    // An end left empty is the data's own.
    const auto End = [&](std::string_view Part, double& Value) {
        while (!Part.empty() && Part.front() == ' ')
            Part.remove_prefix(1);
        while (!Part.empty() && Part.back() == ' ')
            Part.remove_suffix(1);
        if (Part.empty()) {
            Value = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        return ParseNumber(Part, Value, "colour limits");
    };
    if (Colon == std::string_view::npos || Text.find(':', Colon + 1) != std::string_view::npos ||
        !End(Text.substr(0, Colon), Limits.Lo) || !End(Text.substr(Colon + 1), Limits.Hi) ||
        (std::isnan(Limits.Lo) && std::isnan(Limits.Hi)))
        throw TStyleError("colour limits \"" + Shown(Text) + "\" are not LO:HI in numbers");
    CheckColourLimits(Limits);
    return Limits;
}

void CheckColourCentre(double Centre) {
    if (!std::isfinite(Centre)) throw TStyleError("colour centre needs a finite number");
}

double ParseColourCentre(std::string_view Text) {
    double Centre = 0.0;
    if (!ParseNumber(Text, Centre, "colour centre"))
        throw TStyleError("colour centre \"" + Shown(Text) + "\" is not a finite number");
    return Centre;
}

void CheckAspect(const TAspect& Aspect) {
    if (Aspect.Kind != TAspect::TKind::Given) return;
    for (const double Part : {Aspect.X, Aspect.Y, Aspect.Z})
        if (!(std::isfinite(Part) && Part > 0.0))
            throw TStyleError("aspect parts must be finite numbers above 0");
}

TAspect ParseAspect(std::string_view Text) {
    if (Text == "auto") return {};
    if (Text == "data") return {TAspect::TKind::Data};
    TAspect Aspect{TAspect::TKind::Given};
    const std::size_t First = Text.find(':');
    const std::size_t Second = First == std::string_view::npos ? First : Text.find(':', First + 1);
    const bool Numbers =
        Second != std::string_view::npos && Text.find(':', Second + 1) == std::string_view::npos &&
        ParseNumber(Text.substr(0, First), Aspect.X, "aspect") &&
        ParseNumber(Text.substr(First + 1, Second - First - 1), Aspect.Y, "aspect") &&
        ParseNumber(Text.substr(Second + 1), Aspect.Z, "aspect");
    if (!Numbers)
        throw TStyleError("aspect \"" + Shown(Text) +
                          "\" is not X:Y:Z in numbers above 0, \"data\" or \"auto\"");
    if (!(Aspect.X > 0.0 && Aspect.Y > 0.0 && Aspect.Z > 0.0))
        throw TStyleError("aspect \"" + Shown(Text) + "\" has a part that is not above 0");
    return Aspect;
}

void CheckZScale(double Scale) {
    if (!(std::isfinite(Scale) && Scale > 0.0))
        throw TStyleError("zscale must be a finite number above 0");
}

double ParseZScale(std::string_view Text) {
    double Scale = 0.0;
    if (!ParseNumber(Text, Scale, "zscale"))
        throw TStyleError("zscale \"" + Shown(Text) + "\" is not a finite number");
    if (!(Scale > 0.0)) throw TStyleError("zscale \"" + Shown(Text) + "\" is not above 0");
    return Scale;
}

TBackground ParseBackground(std::string_view Text) {
    if (Text == "white") return {};
    if (Text == "none") return {true, kernel::clWhite};
    const auto Hex = [](char C) {
        return C >= '0' && C <= '9'   ? C - '0'
               : C >= 'a' && C <= 'f' ? C - 'a' + 10
               : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                      : -1;
    };
    bool Colour = Text.size() == 7 && Text[0] == '#';
    for (std::size_t k = 1; Colour && k < 7; ++k)
        Colour = Hex(Text[k]) >= 0;
    if (!Colour)
        throw TStyleError("background \"" + Shown(Text) +
                          "\" is not known: the choices are \"white\", \"none\" and #rrggbb");
    const auto Channel = [&](std::size_t At) {
        return kernel::TColor(Hex(Text[At]) * 16 + Hex(Text[At + 1]));
    };
    return {false, Channel(1) | Channel(3) << 8 | Channel(5) << 16};
}

TSurfaceStyle ResolveSurfaceStyle(const TSurfaceRequest& Request, bool UserSurface,
                                  std::string_view DefaultTitle) {
    TSurfaceStyle Style;
    // A fill asked for hides, as only hidden lines' order of the cells can.
    Style.Hidden = Request.Hidden.value_or(UserSurface || Request.Fill.value_or(false));
    Style.Axes = Request.Axes.value_or(UserSurface);
    // Colours asked for colour by height, unless colour is asked off.
    const bool ColoursAsked =
        Request.ColourMap || Request.ColourLimits || Request.ColourCentre || Request.ColourLabel;
    Style.ColourByHeight = Request.ColourByHeight.value_or(UserSurface || ColoursAsked);
    if (Request.ColourMap) {
        if (std::size_t(*Request.ColourMap) >= ColourMapNames.size())
            throw TStyleError("colour map " + std::to_string(int(*Request.ColourMap)) +
                              " is not one of the " + std::to_string(ColourMapNames.size()) +
                              " maps");
        Style.ColourMap = *Request.ColourMap;
    }
    if (Request.ColourLimits) {
        CheckColourLimits(*Request.ColourLimits);
        Style.ColourLimits = Request.ColourLimits;
    }
    if (Request.ColourCentre) {
        CheckColourCentre(*Request.ColourCentre);
        Style.ColourCentre = Request.ColourCentre;
    }
    if (Request.ColourLabel) {
        if (Characters(*Request.ColourLabel) > MaxAxisNameCharacters)
            throw TStyleError(
                "colour label has " + std::to_string(Characters(*Request.ColourLabel)) +
                " characters; at most " + std::to_string(MaxAxisNameCharacters) + " are allowed");
        Style.ColourLabel = OneLine(*Request.ColourLabel);
    }
    Style.Fill = Request.Fill.value_or(UserSurface && Style.Hidden);
    if (Style.Fill && !Style.Hidden)
        throw TStyleError("a filled surface hides what lies behind it: fill needs hidden lines");
    if (Request.Light) CheckLight(*Request.Light);
    if (Request.Lit.value_or(true)) {
        Style.Light = Request.Light.value_or(TLight{});
        Style.Light->Azimuth = std::fmod(Style.Light->Azimuth, 360.0);
    }
    Style.Lines = Request.Lines.value_or(TLines::Auto);
    Style.Antialias = Request.Antialias.value_or(UserSurface);
    if (Request.Contours && Request.ContourValues)
        throw TStyleError("contours are a number of levels or levels at values, not both");
    if (Request.Contours) {
        CheckContours(*Request.Contours);
        Style.Contours = *Request.Contours;
    }
    if (Request.ContourValues) {
        CheckContourValues(*Request.ContourValues);
        Style.ContourValues = *Request.ContourValues;
        std::sort(Style.ContourValues.begin(), Style.ContourValues.end());
        Style.ContourValues.erase(
            std::unique(Style.ContourValues.begin(), Style.ContourValues.end()),
            Style.ContourValues.end());
    }
    if (Request.Aspect) {
        CheckAspect(*Request.Aspect);
        Style.Aspect = *Request.Aspect;
    }
    if (Request.ZScale) {
        CheckZScale(*Request.ZScale);
        Style.ZScale = *Request.ZScale;
    }
    Style.Background = Request.Background.value_or(TBackground{});
    if (Request.FontPoints) {
        CheckFontPoints(*Request.FontPoints);
        Style.FontPoints = *Request.FontPoints;
    }
    const std::string_view Title = Request.Title ? std::string_view(*Request.Title)
                                   : UserSurface ? DefaultTitle
                                                 : "";
    if (Characters(Title) > MaxTitleCharacters)
        throw TStyleError("title has " + std::to_string(Characters(Title)) +
                          " characters; at most " + std::to_string(MaxTitleCharacters) +
                          " are allowed");
    Style.Title = OneLine(Title);
    const TPictureLayout Layout = Request.Layout.value_or(
        UserSurface || Request.View ? TPictureLayout::One : TPictureLayout::Four);
    if (Request.View) {
        CheckView(*Request.View);
        if (Layout == TPictureLayout::Four)
            throw TStyleError("a view is one view: it cannot go with the layout \"four\"");
        Style.View = Request.View;
        // Whole turns off exactly, before the angle meets radians: cos(1e308 degrees) from
        // radians is rounding alone.
        Style.View->Azimuth = std::fmod(Style.View->Azimuth, 360.0);
    } else if (Layout == TPictureLayout::One) {
        Style.View = DefaultCamera;
    }
    for (const auto& [Name, Given, Into] : {std::tuple{"x", &Request.XLabel, &Style.Names.X},
                                            std::tuple{"y", &Request.YLabel, &Style.Names.Y},
                                            std::tuple{"z", &Request.ZLabel, &Style.Names.Z}}) {
        if (!*Given) continue;
        if (Characters(**Given) > MaxAxisNameCharacters)
            throw TStyleError(std::string(Name) + " label has " +
                              std::to_string(Characters(**Given)) + " characters; at most " +
                              std::to_string(MaxAxisNameCharacters) + " are allowed");
        *Into = OneLine(**Given);
    }
    return Style;
}

// --- The mesh -----------------------------------------------------------------------------------

void DrawColouredMesh(kernel::TPantoGraph& Plotter, kernel::TCanvas& Canvas,
                      const THeightGrid& Grid, const THeightColour& Colour, const THook& LineDone) {
    if (!Colour) return DrawMesh(Plotter, Grid, LineDone);
    const double StepX = Grid.StepX(), StepY = Grid.StepY();
    bool PenDown = false;
    double Last = 0.0;
    const auto Visit = [&](int i, int j) {
        const double Height = Grid.At(i, j);
        if (IsGap(Height)) {
            PenDown = false;
            return;
        }
        const kernel::TVector P = kernel::Vec3(i * StepX + Grid.X0, j * StepY + Grid.Y0, Height);
        if (PenDown) {
            Canvas.Pen.Color = Colour(Last * 0.5 + Height * 0.5);
            Plotter.DrawTo(P);
        } else {
            Plotter.MoveTo(P);
        }
        PenDown = true;
        Last = Height;
    };
    for (int i = 0; i < Grid.Columns; ++i) {
        PenDown = false;
        for (int j = 0; j < Grid.Rows; ++j)
            Visit(i, j);
        Call(LineDone);
    }
    for (int j = 0; j < Grid.Rows; ++j) {
        PenDown = false;
        for (int i = 0; i < Grid.Columns; ++i)
            Visit(i, j);
        Call(LineDone);
    }
}

// --- The picture --------------------------------------------------------------------------------

namespace {

bool Whole(const THeightGrid& Grid) {
    if (Grid.Columns < 2 || Grid.Rows < 2) return false;
    return Grid.Z.size() >= std::size_t(Grid.Columns) * std::size_t(Grid.Rows);
}

// One view's place: its viewport in the plotter's fractions, and the canvas pixels its labels
// may use.
struct TCell {
    TViewport Viewport;
    kernel::TRect Bounds;
    TCamera Camera;
    kernel::TColor Colour;
    kernel::TMatrix Transform; // the camera's, narrowed onto the box where the view is fitted
    std::array<TAxisTexts, 3> Labels; // the axes' ticks, values and names, where there are axes
};

struct TLayout {
    int FontSize = 10;
    int TitleSize = 13;
    int Margin = 5;
    int TitleBottom = 0; // canvas rows above this hold the title
    int BarLeft = 0;     // canvas columns from here hold the colour bar and its numbers
    kernel::TRect Bar{}; // the bar itself
    std::vector<TCell> Cells;
};

// The heights the colour bar spans, in the data's units: the limits asked for, else the data's.
struct TBarRange {
    double Lo = 0.0, Hi = 0.0;
    bool Below = false, Above = false; // heights beyond an end, whose colour the bar extends
};

TBarRange BarRange(const TSurfaceBox& Box, const TSurfaceStyle& Style) {
    if (!Style.ColourLimits) return {Box.Z.Data0, Box.Z.Data1};
    TColourLimits C = *Style.ColourLimits;
    // An open end is the data's; where the data lies wholly beyond the end given, the bar
    // spans a unit from it, every height taking that end's colour.
    const bool OpenLo = std::isnan(C.Lo), OpenHi = std::isnan(C.Hi);
    if (OpenLo) C.Lo = Box.Z.Data0;
    if (OpenHi) C.Hi = Box.Z.Data1;
    if (!(C.Lo < C.Hi)) {
        if (OpenHi)
            C.Hi = C.Lo + std::max(1.0, std::abs(C.Lo) * 1e-6);
        else
            C.Lo = C.Hi - std::max(1.0, std::abs(C.Hi) * 1e-6);
    }
    return {C.Lo, C.Hi, !Box.Empty && Box.Z.Data0 < C.Lo, !Box.Empty && Box.Z.Data1 > C.Hi};
}

// Heights of the data's units, Lo..Hi of the bar, coloured as Style asks.
THeightColour DataColour(const TSurfaceBox& Box, const TSurfaceStyle& Style) {
    const TBarRange R = BarRange(Box, Style);
    return HeightColour(R.Lo, R.Hi, Style.ColourMap, Style.ColourCentre);
}

// The colour of the fitted grid's heights, in the world's units.
THeightColour WorldColour(const TSurfaceBox& Box, const TSurfaceStyle& Style) {
    if (!Style.ColourLimits && !Style.ColourCentre)
        return HeightColour(Box.Z.Lo, Box.Z.Hi, Style.ColourMap);
    // A flat surface has one world height for every value: its colour is its value's.
    if (!(Box.Z.Data1 > Box.Z.Data0))
        return THeightColour::Constant(DataColour(Box, Style)(Box.Z.Data0));
    const TBarRange R = BarRange(Box, Style);
    std::optional<double> Centre;
    if (Style.ColourCentre) Centre = Box.Z.World(*Style.ColourCentre);
    return HeightColour(Box.Z.World(R.Lo), Box.Z.World(R.Hi), Style.ColourMap, Centre);
}

// The contour levels of a picture: in the data's units for the colour bar, in the world's for
// drawing, and the colours of their lines on the surface and on the floor.
struct TContourSet {
    std::vector<double> Data, World;
    std::vector<kernel::TColor> OnSurface, OnFloor;
};

TContourSet Contours(const TSurfaceBox& Box, const TSurfaceStyle& Style,
                     const THeightColour& Colour, kernel::TColor ViewColour) {
    TContourSet Set;
    if (Style.Contours == 0 && Style.ContourValues.empty()) return Set;
    Set.Data = Style.ContourValues.empty() ? ContourLevels(Box.Z.Data0, Box.Z.Data1, Style.Contours)
                                           : Style.ContourValues;
    for (const double V : Set.Data) {
        const double W = Box.Z.World(V);
        Set.World.push_back(W);
        const kernel::TColor Map = Colour ? Colour(W) : ViewColour;
        Set.OnFloor.push_back(Map);
        // On a filled surface a line that stands out from the colour beneath it: black on light
        // colours, white on dark ones; on a mesh the mesh's colour.
        const kernel::TRgb C = kernel::RgbOf(Colour && Style.Fill ? Map : kernel::clWhite);
        const double Light = 0.2126 * C.R + 0.7152 * C.G + 0.0722 * C.B;
        Set.OnSurface.push_back(!Style.Fill     ? Map
                                : Light > 110.0 ? kernel::clBlack
                                                : kernel::clWhite);
    }
    return Set;
}

// Fits the view from Camera into Area (canvas pixels, y down): the box with its axes and
// their labels as large as Area holds them. The view pyramid is narrowed onto the box, so that
// the surface fills the picture at any distance of the eye. The box alone fills Area one way at
// the scale S0; the labels may take room from it down to Least of that scale. Where they do not
// fit even then, false unless Anyway, which takes that least scale with the labels as they fall
// (those that would leave Area are not drawn). False too when the eye is too near the box to
// see all of it; the cell is then left as it was.
bool FitView(const kernel::TRect& Clip, const TSurfaceBox& Box, const TAxisLabelSet* Labels,
             TCamera Camera, kernel::TRect Area, TCell& Cell, bool Anyway) {
    const double MaxX = std::max(1, Clip.Right - 1), MaxY = std::max(1, Clip.Bottom - 1);
    const double AreaW = Area.Right - Area.Left, AreaH = Area.Bottom - Area.Top;
    if (!(AreaW >= 2.0 && AreaH >= 2.0)) return false;
    const kernel::TMatrix Eye = ViewMatrix(Camera);
    TViewMapping Base;
    Base.Transform = Eye;
    std::vector<kernel::TVector> Points;
    if (Labels) {
        Points = Labels->LinePoints(Base);
    } else {
        for (const double X : {Box.X.Lo, Box.X.Hi})
            for (const double Y : {Box.Y.Lo, Box.Y.Hi})
                for (const double Z : {Box.Z.Lo, Box.Z.Hi})
                    Points.push_back(kernel::Vec3(X, Y, Z));
    }
    std::vector<std::array<double, 2>> Seen;
    double Rx = 0.0, Ry = 0.0;
    double U0 = 0.0, U1 = 0.0, V0 = 0.0, V1 = 0.0;
    for (const kernel::TVector& P : Points) {
        const kernel::TVector R = kernel::VecMatMul(P, Eye);
        // Every point well before the eye, or the narrowing would have to reach behind it.
        if (R.Dim != 4 || !(R.V[2] > 1e-3 * Camera.Distance)) return false;
        const double U = R.V[0] / R.V[2], V = R.V[1] / R.V[2];
        if (!std::isfinite(U) || !std::isfinite(V)) return false;
        if (Seen.empty()) U0 = U1 = U, V0 = V1 = -V;
        U0 = std::min(U0, U), U1 = std::max(U1, U), V0 = std::min(V0, -V), V1 = std::max(V1, -V);
        Seen.push_back({U, -V});
        Rx = std::max(Rx, std::fabs(U)), Ry = std::max(Ry, std::fabs(V));
    }
    // A little room, so that rounding never clips the outermost line.
    Rx = Rx * 1.02 + 1e-9, Ry = Ry * 1.02 + 1e-9;
    if (!(Rx < 1e6 && Ry < 1e6)) return false;
    TViewMapping Mapping;
    Mapping.Transform = kernel::MatMul(Eye, kernel::ScalingMatrix(kernel::Vec3(1 / Rx, 1 / Ry, 1)));
    // Where the picture's centre may go for a scale of S pixels per unit of the eye's plane,
    // if it fits at all, with the labels or without.
    // Labelled: 0 the box alone, 1 with its labels and long names cut to a few ems, 2 with
    // the names whole.
    const auto Place = [&](double S, double& CX, double& CY, int Labelled) {
        Mapping.SX = S * Rx, Mapping.SY = S * Ry;
        double L = 0, T = 0, R = 0, B = 0;
        bool First = true;
        const auto Take = [&](double X0, double Y0, double X1, double Y1) {
            if (First) L = X0, T = Y0, R = X1, B = Y1, First = false;
            L = std::min(L, X0), T = std::min(T, Y0), R = std::max(R, X1), B = std::max(B, Y1);
        };
        for (const auto& P : Seen)
            Take(S * P[0], S * P[1], S * P[0] + 1, S * P[1] + 1);
        if (Labels && Labelled > 0)
            for (const TAxisTexts& Axis : Labels->Lay(Mapping, nullptr, Labelled == 2)) {
                for (const TPlacedText& V : Axis.Values)
                    Take(V.Box.Left, V.Box.Top, V.Box.Right, V.Box.Bottom);
                for (const TPlacedText& N : Axis.Names)
                    Take(N.Box.Left, N.Box.Top, N.Box.Right, N.Box.Bottom);
            }
        const double X0 = std::max(Area.Left - L, S * Rx),
                     X1 = std::min(Area.Right - R, MaxX - S * Rx);
        const double Y0 = std::max(Area.Top - T, S * Ry),
                     Y1 = std::min(Area.Bottom - B, MaxY - S * Ry);
        if (!(X0 <= X1 && Y0 <= Y1)) return false;
        CX = std::clamp((Area.Left - L + Area.Right - R) * 0.5, X0, X1);
        CY = std::clamp((Area.Top - T + Area.Bottom - B) * 0.5, Y0, Y1);
        return true;
    };
    // The box alone as large as Area holds it, then smaller by steps until its labels fit, and
    // as large as they allow between the last two steps.
    constexpr double Least = 0.55;
    double S0 =
        std::min((AreaW - 1.0) / std::max(1e-9, U1 - U0), (AreaH - 1.0) / std::max(1e-9, V1 - V0));
    S0 = std::min({S0, MaxX / (2.0 * Rx), MaxY / (2.0 * Ry)});
    if (!(S0 > 0.0) || !std::isfinite(S0)) return false;
    double CX = 0, CY = 0;
    const auto Largest = [&](int Labelled) {
        double S = 0.0, Above = 0.0; // Above: the step above S, which did not fit
        for (int Step = 0; Step <= 9; ++Step) {
            const double Try = S0 * (1.0 - Step * (1.0 - Least) / 9);
            if (Place(Try, CX, CY, Labelled)) {
                S = Try;
                break;
            }
            Above = Try;
        }
        if (S > 0.0 && Above > 0.0) {
            double Lo = S, Hi = Above;
            for (int Step = 0; Step < 6; ++Step) {
                const double Mid = (Lo + Hi) * 0.5;
                if (Place(Mid, CX, CY, Labelled))
                    Lo = Mid;
                else
                    Hi = Mid;
            }
            S = Lo;
        }
        return S;
    };
    // Long names whole unless that costs the surface more than 30 % of its size.
    const double Cut = Largest(1), Whole = Largest(2);
    const int Labelled = Whole > 0.0 && Whole >= 0.7 * Cut ? 2 : 1;
    double S = Labelled == 2 ? Whole : Cut;
    if (S > 0.0) {
        Place(S, CX, CY, Labelled);
    } else {
        if (!Anyway) return false;
        S = S0 * Least;
        // Fitted with as many labels as it can: the whole extent where it fits, else the box.
        if (!Place(S, CX, CY, 1) && !Place(S, CX, CY, 0)) return false;
    }
    TViewport V{(CX - S * Rx) / MaxX, (CX + S * Rx) / MaxX, (MaxY - (CY + S * Ry)) / MaxY,
                (MaxY - (CY - S * Ry)) / MaxY};
    V.XMin = std::clamp(V.XMin, 0.0, 1.0), V.XMax = std::clamp(V.XMax, 0.0, 1.0);
    V.YMin = std::clamp(V.YMin, 0.0, 1.0), V.YMax = std::clamp(V.YMax, 0.0, 1.0);
    if (!(V.XMax > V.XMin && V.YMax > V.YMin)) return false;
    Cell.Viewport = V;
    Cell.Transform = Mapping.Transform;
    Cell.Bounds = Area;
    return true;
}

// The values beside the colour bar: its nice ticks alone, an even run; contour levels are
// marked across the bar, not written among them.
TTicks BarTicks(const TSurfaceBox& Box, const TSurfaceStyle& Style) {
    const TBarRange R = BarRange(Box, Style);
    return NiceTicks(R.Lo, R.Hi);
}

// What stands above the bar: its name, and what its values leave out.
std::string BarHeading(const TSurfaceStyle& Style, const TTickTexts& Texts) {
    std::string Heading = Style.ColourLabel ? *Style.ColourLabel : Style.Names.Z;
    if (!Texts.Note.empty()) {
        if (!Heading.empty()) Heading += "  ";
        Heading += Texts.Note;
    }
    return Heading;
}

TLayout Lay(const kernel::TFigureCanvas& Canvas, const TSurfaceBox& Box, const TSurfaceStyle& Style,
            std::string& Title, std::optional<TAxisLabelSet>& Labels) {
    const kernel::TRect Clip = Canvas.ClipRect();
    const int W = Clip.Right, H = Clip.Bottom;
    const double MaxX = std::max(1, W - 1), MaxY = std::max(1, H - 1);
    TLayout L;
    const double Scale = std::clamp(Canvas.TextScale(), 1.0, 100.0);
    // A point is 96/72 of a screen's pixel, each TextScale of the canvas's.
    L.FontSize =
        Style.FontPoints > 0.0
            ? std::max(1, int(std::lround(std::min(Style.FontPoints * 96.0 / 72.0 *
                                                       std::clamp(Canvas.TextScale(), 0.01, 100.0),
                                                   double(kernel::MaxTextSize)))))
            : std::clamp(int(std::lround(std::min(W, H) / 36.0)), int(8 * Scale), int(24 * Scale));
    L.TitleSize = L.FontSize * 4 / 3;
    L.Margin = std::max(2, L.FontSize / 2);
    L.BarLeft = W;
    if (!Style.Title.empty()) {
        Title = ShortenedText(Canvas, Style.Title, L.TitleSize, W - 2 * L.Margin);
        L.TitleBottom = std::min(H / 3, 2 * L.Margin + Canvas.TextExtent("Ag", L.TitleSize).Height);
    }
    if (Style.ColourByHeight) {
        const TTickTexts Texts = TickTexts(BarTicks(Box, Style));
        // A name asked for takes room, up to a quarter of the width; the z axis's name, the
        // default, takes what the values leave, as the picture is laid out without it.
        const int Note = Canvas.TextExtent(Texts.Note, L.FontSize).Width;
        const int Heading =
            Style.ColourLabel
                ? std::min(Canvas.TextExtent(BarHeading(Style, Texts), L.FontSize).Width,
                           std::max(W / 4, Note))
                : Note;
        int Widest = Heading - L.FontSize - L.Margin;
        for (const std::string& Text : Texts.Values)
            Widest = std::max(Widest, Canvas.TextExtent(Text, L.FontSize).Width);
        const int Band = 3 * L.Margin + L.FontSize + L.FontSize / 2 + Widest;
        L.BarLeft = std::max(W / 2, W - Band);
        const int Left = L.BarLeft + L.Margin;
        L.Bar = {Left, L.TitleBottom + L.Margin + L.FontSize, Left + L.FontSize,
                 H - L.Margin - L.FontSize};
    }
    // The views' area in the plotter's fractions, y upwards.
    const double AreaX0 = 0.0, AreaX1 = double(std::max(1, L.BarLeft - 1)) / MaxX;
    const double AreaY0 = 0.0, AreaY1 = (MaxY - L.TitleBottom) / MaxY;
    const double Pad = Style.Axes ? 2.5 * L.FontSize : 0.0;
    const auto Place = [&](TViewport Part, TCamera Camera, kernel::TColor Colour) {
        TViewport V{AreaX0 + Part.XMin * (AreaX1 - AreaX0), AreaX0 + Part.XMax * (AreaX1 - AreaX0),
                    AreaY0 + Part.YMin * (AreaY1 - AreaY0), AreaY0 + Part.YMax * (AreaY1 - AreaY0)};
        TCell Cell;
        Cell.Bounds = {int(std::ceil(V.XMin * MaxX)), int(std::ceil(MaxY - V.YMax * MaxY)),
                       int(std::floor(V.XMax * MaxX)) + 1,
                       int(std::floor(MaxY - V.YMin * MaxY)) + 1};
        // Square, so that the views keep the surface's proportions; room for the labels inside.
        // Never larger than its part, however small the picture: the viewport stays one that
        // the plotter takes.
        const double Wide = (V.XMax - V.XMin) * MaxX, High = (V.YMax - V.YMin) * MaxY;
        const double Side =
            std::min(std::max(1.0, std::min(Wide, High) - 2 * Pad), std::min(Wide, High));
        const double CX = (V.XMin + V.XMax) * 0.5, CY = (V.YMin + V.YMax) * 0.5;
        if (Wide != High || Pad > 0.0) {
            V.XMin = std::max(0.0, CX - Side * 0.5 / MaxX);
            V.XMax = std::min(1.0, CX + Side * 0.5 / MaxX);
            V.YMin = std::max(0.0, CY - Side * 0.5 / MaxY);
            V.YMax = std::min(1.0, CY + Side * 0.5 / MaxY);
        }
        // A view with no room at all is left out.
        if (!(V.XMax > V.XMin && V.YMax > V.YMin)) return;
        Cell.Viewport = V;
        Cell.Camera = Camera;
        Cell.Colour = Colour;
        Cell.Transform = ViewMatrix(Camera);
        L.Cells.push_back(Cell);
    };
    if (Style.Axes) Labels.emplace(Canvas, Box, Style.Names, L.FontSize);
    if (Style.View) {
        Place({0.0, 1.0, 0.0, 1.0}, *Style.View, Style.ViewColour);
        // One view fills what the title and the colour bar leave, its labels within.
        const kernel::TRect Area{L.Margin, L.TitleBottom + L.Margin, L.BarLeft - L.Margin,
                                 H - L.Margin};
        // Fitted a pixel within, as the plotter may round the viewport a pixel outwards.
        const kernel::TRect Within{Area.Left + 1, Area.Top + 1, Area.Right - 1, Area.Bottom - 1};
        // Labels that do not fit beside a large enough surface are set smaller, down to a
        // floor; the surface keeps its size below that.
        std::vector<int> Sizes{L.FontSize};
        const int Floor = std::min(L.FontSize, int(8 * Scale));
        for (const double Part : {0.85, 0.7})
            if (int(L.FontSize * Part) > Floor) Sizes.push_back(int(L.FontSize * Part));
        if (Floor < L.FontSize) Sizes.push_back(Floor);
        bool Fitted = false;
        for (std::size_t n = 0; n < Sizes.size() && !Fitted; ++n) {
            if (Labels && n > 0) Labels.emplace(Canvas, Box, Style.Names, Sizes[n]);
            Fitted = FitView(Clip, Box, Labels ? &*Labels : nullptr, *Style.View, Within,
                             L.Cells.back(), !Labels || n + 1 == Sizes.size());
        }
        if (Fitted) L.Cells.back().Bounds = Area;
    } else
        for (const TSurfaceView& View : SurfaceViews)
            Place(View.Viewport, View.Camera, View.Color);
    if (Labels)
        for (TCell& Cell : L.Cells) {
            const TViewport& V = Cell.Viewport;
            Cell.Labels = Labels->Lay(TViewMapping::Of(V.XMin, V.XMax, V.YMin, V.YMax,
                                                       Cell.Transform, int(MaxX), int(MaxY)),
                                      &Cell.Bounds);
        }
    return L;
}

void DrawColourBar(kernel::TFigureCanvas& Canvas, const TLayout& L, const TSurfaceBox& Box,
                   const TSurfaceStyle& Style, const TContourSet& Levels, TLabelPlacer& Placer) {
    const TBarRange Range = BarRange(Box, Style);
    // Heights beyond the limits take the end colours: a triangle in that colour says so.
    const int Tip = std::max(3, L.FontSize * 3 / 4);
    kernel::TRect B = L.Bar;
    if (Range.Above) B.Top += Tip;
    if (Range.Below) B.Bottom -= Tip;
    const int Height = B.Bottom - B.Top;
    if (Height < 2) return;
    const TColourTable& Table = ColourTable(Style.ColourMap);
    if (!Style.ColourCentre) {
        for (int n = 0; n < ColourSteps; ++n) {
            const int Bottom = B.Bottom - Height * n / ColourSteps;
            const int Top = B.Bottom - Height * (n + 1) / ColourSteps;
            if (Top >= Bottom) continue;
            Canvas.Brush.Color = Table[std::size_t(n)];
            Canvas.FillRect({B.Left, Top, B.Right, Bottom});
        }
    } else {
        // Each side of the centre stretched its own way: row by row, a run of one colour at a
        // time.
        const THeightColour Colour = DataColour(Box, Style);
        int RunBottom = B.Bottom;
        for (int Y = B.Bottom - 1; Y >= B.Top; --Y) {
            const double Along = (B.Bottom - Y - 0.5) / Height;
            const kernel::TColor C = Colour(Range.Lo + (Range.Hi - Range.Lo) * Along);
            const bool Last = Y == B.Top;
            const kernel::TColor Next =
                Last ? C
                     : Colour(Range.Lo + (Range.Hi - Range.Lo) * ((B.Bottom - Y + 0.5) / Height));
            if (!Last && Next == C) continue;
            Canvas.Brush.Color = C;
            Canvas.FillRect({B.Left, Y, B.Right, RunBottom});
            RunBottom = Y;
        }
    }
    const THeightColour Ends = DataColour(Box, Style);
    const int Middle = (B.Left + B.Right) / 2;
    const auto Triangle = [&](int Base, int Point, double Value) {
        const std::array<kernel::TPoint, 3> Corners{kernel::TPoint{B.Left, Base},
                                                    kernel::TPoint{B.Right, Base},
                                                    kernel::TPoint{Middle, Point}};
        Canvas.Brush.Color = Ends(Value);
        Canvas.Polygon(Corners);
    };
    if (Range.Above) Triangle(B.Top, B.Top - Tip, Range.Hi);
    if (Range.Below) Triangle(B.Bottom, B.Bottom + Tip, Range.Lo);
    const auto RowOf = [&](double V) {
        const double Along = Range.Hi > Range.Lo ? (V - Range.Lo) / (Range.Hi - Range.Lo) : 0.5;
        return B.Bottom - int(std::lround(Along * Height));
    };
    const int Tick = std::max(2, L.FontSize / 3);
    // Each contour level across the bar, in the colour its lines have on the surface, and marked
    // at its left side, apart from the values at the right.
    for (std::size_t k = 0; k < Levels.Data.size(); ++k) {
        const double V = Levels.Data[k];
        if (!(V >= Range.Lo && V <= Range.Hi) && Range.Hi > Range.Lo) continue;
        const int Y = RowOf(V);
        Canvas.Pen.Color = Levels.OnSurface[k];
        Canvas.MoveTo(B.Left, Y);
        Canvas.LineTo(B.Right, Y);
        Canvas.Pen.Color = kernel::clBlack;
        Canvas.MoveTo(B.Left - Tick, Y);
        Canvas.LineTo(B.Left, Y);
    }
    Canvas.Pen.Color = kernel::clBlack;
    Canvas.MoveTo(B.Left, B.Top);
    if (Range.Above) {
        Canvas.LineTo(Middle, B.Top - Tip);
        Canvas.LineTo(B.Right, B.Top);
    } else {
        Canvas.LineTo(B.Right, B.Top);
    }
    Canvas.LineTo(B.Right, B.Bottom);
    if (Range.Below) {
        Canvas.LineTo(Middle, B.Bottom + Tip);
        Canvas.LineTo(B.Left, B.Bottom);
    } else {
        Canvas.LineTo(B.Left, B.Bottom);
    }
    Canvas.LineTo(B.Left, B.Top);
    const TTicks Ticks = BarTicks(Box, Style);
    const TTickTexts Texts = TickTexts(Ticks);
    const kernel::TRect Clip = Canvas.ClipRect();
    const kernel::TRect Bounds{L.BarLeft, L.TitleBottom, Clip.Right, Clip.Bottom};
    // The bar's name and what its values leave out, above it; the name gives way where long.
    std::string Heading = BarHeading(Style, Texts);
    const int Room = Clip.Right - L.Bar.Left;
    if (Canvas.TextExtent(Heading, L.FontSize).Width > Room) {
        const std::string Note = Texts.Note.empty() ? "" : "  " + Texts.Note;
        const std::string Name = Heading.substr(0, Heading.size() - Note.size());
        const int NoteWidth = Note.empty() ? 0 : Canvas.TextExtent(Note, L.FontSize).Width;
        const std::string Short = ShortenedText(Canvas, Name, L.FontSize, Room - NoteWidth);
        Heading = Short.empty() ? Texts.Note : Short + Note;
    }
    // Below the title, a margin above the bar where there is room, else nearer to it.
    const int HeadingY = std::min(
        L.Bar.Top - 1, std::max(L.Bar.Top - L.Margin,
                                L.TitleBottom + Canvas.TextExtent(Heading, L.FontSize).Height));
    if (!Heading.empty())
        Placer.Place(L.Bar.Left, HeadingY, Heading,
                     {kernel::THorizontalAnchor::Left, kernel::TVerticalAnchor::Bottom}, L.FontSize,
                     Bounds);
    for (int k = 0; k < Ticks.Count; ++k) {
        const int Y = RowOf(Ticks.At(k));
        Canvas.MoveTo(B.Right, Y);
        Canvas.LineTo(B.Right + Tick, Y);
        Placer.Place(B.Right + 2 * Tick, Y, Texts.Values[std::size_t(k)],
                     {kernel::THorizontalAnchor::Left, kernel::TVerticalAnchor::Middle}, L.FontSize,
                     Bounds);
    }
}

// A viewport that SetView takes: then a plotter a view draws what one plotter for all would.
bool Acceptable(const TViewport& V) {
    return V.XMin >= 0 && V.XMax <= 1 && V.YMin >= 0 && V.YMax <= 1 && V.XMax > V.XMin &&
           V.YMax > V.YMin;
}

void SetCell(kernel::TPantoGraph& Plotter, const TCell& Cell) {
    const TViewport& V = Cell.Viewport;
    Plotter.SetView(V.XMin, V.XMax, V.YMin, V.YMax);
    Plotter.SetTransform(Cell.Transform);
}

// Every how many grid lines one is drawn so that the drawn stand LineSpacing screen pixels
// (Scale device pixels each) apart where the view shows them nearest: measured over an eighth
// of the grid at its start, middle and end, along its middle line across and at the box's
// middle height. Along: the lines x = constant, else y = constant.
int LineStep(const kernel::TPantoGraph& Plotter, const THeightGrid& Grid, const TSurfaceBox& Box,
             bool Along, double Scale) {
    const int Count = Along ? Grid.Columns : Grid.Rows;
    if (Count < 2) return 1;
    const int Span = std::max(1, (Count - 1) / 8);
    const double Z = (Box.Z.Lo + Box.Z.Hi) * 0.5;
    const double XMid = Grid.X0 + Grid.StepX() * (Grid.Columns - 1) * 0.5;
    const double YMid = Grid.Y0 + Grid.StepY() * (Grid.Rows - 1) * 0.5;
    const auto Pixel = [&](int k, double& X, double& Y) {
        kernel::TVector R{};
        Plotter.ApplyTransform(Along ? kernel::Vec3(Grid.X0 + k * Grid.StepX(), YMid, Z)
                                     : kernel::Vec3(XMid, Grid.Y0 + k * Grid.StepY(), Z),
                               R);
        // Within the view pyramid, where the device's pixels mean what they say.
        if (!(std::fabs(R.V[0]) <= R.V[2] && std::fabs(R.V[1]) <= R.V[2])) return false;
        std::int16_t PX, PY;
        Plotter.WorldToDevice(R, PX, PY);
        X = PX, Y = PY;
        return true;
    };
    double Nearest = std::numeric_limits<double>::infinity();
    for (const int From : {0, (Count - 1 - Span) / 2, Count - 1 - Span}) {
        double X0, Y0, X1, Y1;
        if (!Pixel(From, X0, Y0) || !Pixel(From + Span, X1, Y1)) return 1;
        Nearest = std::min(Nearest, std::hypot(X1 - X0, Y1 - Y0) / Span);
    }
    if (!(Nearest > 0.0)) return Count; // seen edge on: the edges alone
    return std::clamp(int(std::ceil(LineSpacing * Scale / Nearest - 1e-9)), 1, Count);
}

// How the hidden mesh of Cell is filled and lined, as Style asks, on a canvas whose pixels a
// screen's pixel takes Scale of.
TMeshFill MeshFill(const kernel::TPantoGraph& Plotter, const TCell& Cell, const THeightGrid& Grid,
                   const TSurfaceBox& Box, const TSurfaceStyle& Style, const TContourSet& Levels,
                   double Scale) {
    TMeshFill F;
    F.Levels = Levels.World;
    F.LevelColours = Levels.OnSurface;
    if (!Style.Fill) return F;
    F.Fill = true;
    F.Base = Tinted(Cell.Colour, 0.5);
    if (Style.Light) {
        F.Lit = true;
        const double Azimuth = kernel::DegToRad(Cell.Camera.Azimuth + Style.Light->Azimuth);
        const double Elevation = kernel::DegToRad(Style.Light->Elevation);
        F.Towards = {std::cos(Elevation) * std::sin(Azimuth),
                     -std::cos(Elevation) * std::cos(Azimuth), std::sin(Elevation)};
    }
    // Lines 6 pixels apart are every k-th; k / 6 rows of cells then lie within a pixel.
    const int StepI = LineStep(Plotter, Grid, Box, true, Scale);
    const int StepJ = LineStep(Plotter, Grid, Box, false, Scale);
    const int PerPixel = int(LineSpacing);
    F.Delay = StepJ >= PerPixel ? StepJ / PerPixel : StepI >= PerPixel ? 0 : -1;
    switch (Style.Lines) {
    case TLines::Auto:
        F.EveryI = StepI;
        F.EveryJ = StepJ;
        break;
    case TLines::All:
        break;
    case TLines::None:
        F.EveryI = F.EveryJ = 0;
        break;
    }
    return F;
}

// Cell's axis lines and mesh through Plotter; the axes first, so that the surface hides what
// lies behind it. With hidden lines, Share of Shares draws only that share of the mesh, the
// first the axes as well, so that the shares one after another draw the whole.
// On a canvas without pixels (Page) a hidden mesh is drawn as what is seen, in one share, and
// contours are joined at the page's pixels.
void DrawCellMesh(kernel::TPantoGraph& Plotter, kernel::TFigureCanvas& Canvas, const TCell& Cell,
                  const THeightGrid& Grid, const TSurfaceBox& Box, const TSurfaceStyle& Style,
                  const THeightColour& Colour, const TContourSet& Levels, const THook& LineDone,
                  bool Page, int Share = 0, int Shares = 1) {
    const bool Seen = Style.Hidden && Page;
    SetCell(Plotter, Cell);
    if (Style.Axes && Share == 0) {
        Canvas.BeginGroup("axes");
        Canvas.Pen.Color = kernel::clBlack;
        DrawAxisLines(Plotter, Box,
                      {Cell.Labels[0].Ticks, Cell.Labels[1].Ticks, Cell.Labels[2].Ticks});
        Canvas.EndGroup();
    }
    if (!Levels.World.empty() && Share == 0) {
        // On the floor first, where the surface above hides them.
        Canvas.BeginGroup("contours");
        DrawContourLines(Plotter, Canvas, Grid, Levels.World, Levels.OnFloor, Box.Z.Lo, Page);
        Canvas.EndGroup();
    }
    Canvas.Pen.Color = Cell.Colour;
    if (Style.Hidden) {
        // Cells that hide what lies behind them take the page's colour.
        Canvas.Brush.Color = Canvas.Paper().value_or(kernel::clWhite);
        const double Scale = std::clamp(Canvas.TextScale(), 1.0, 100.0);
        if (Seen)
            DrawVisibleMesh(Plotter, Canvas, Grid, Cell.Camera, Colour, LineDone,
                            MeshFill(Plotter, Cell, Grid, Box, Style, Levels, Scale));
        else
            DrawHiddenMesh(Plotter, Canvas, Grid, Cell.Camera, Colour, LineDone, Share, Shares,
                           MeshFill(Plotter, Cell, Grid, Box, Style, Levels, Scale));
    } else {
        Canvas.BeginGroup("mesh");
        DrawColouredMesh(Plotter, Canvas, Grid, Colour, LineDone);
        Canvas.EndGroup();
        if (!Levels.World.empty()) {
            Canvas.BeginGroup("contours");
            DrawContourLines(Plotter, Canvas, Grid, Levels.World, Levels.OnSurface, std::nullopt,
                             Page);
            Canvas.EndGroup();
        }
    }
}

// The cells as DrawSurfacePicture's loop draws them, the lines and fills of each drawn apart
// on threads (DrawViews), each cell's labels placed here once it is on the canvas. With hidden
// lines, a cell's mesh is cut into shares, enough for every thread to have one when the cells
// are fewer than the threads (a view of its own).
void DrawCellsOnThreads(kernel::TFigureCanvas& Canvas, kernel::TPantoGraph& Plotter,
                        const TLayout& L, const THeightGrid& Grid, const TSurfaceBox& Box,
                        const TSurfaceStyle& Style, const THeightColour& Colour,
                        const TContourSet& Levels, const std::optional<TAxisLabelSet>& Labels,
                        TLabelPlacer& Placer, const THook& LineDone, const THook& Waiting,
                        bool Page) {
    const std::size_t Cells = L.Cells.size();
    if (Cells == 0) return;
    const int Shares =
        Style.Hidden && !Page ? int((std::size_t(Threads()) + Cells - 1) / Cells) : 1;
    DrawViews(
        Canvas, Cells * std::size_t(Shares), Grid.Z.size(),
        [&](std::size_t k, kernel::TFigureCanvas& On, const THook& Line) {
            kernel::TPantoGraph Own(On);
            Own.SetWindow(0.0, 1.0, 0.0, 1.0);
            DrawCellMesh(Own, On, L.Cells[k / std::size_t(Shares)], Grid, Box, Style, Colour,
                         Levels, Line, Page, int(k % std::size_t(Shares)), Shares);
        },
        [&](std::size_t k) {
            if (!Labels || k % std::size_t(Shares) != std::size_t(Shares - 1)) return;
            const TCell& Cell = L.Cells[k / std::size_t(Shares)];
            SetCell(Plotter, Cell);
            Canvas.Pen.Color = kernel::clBlack;
            Canvas.BeginGroup("labels");
            DrawAxisLabels(Labels->Lay(TViewMapping::Of(Plotter), &Cell.Bounds), Labels->FontSize(),
                           Cell.Bounds, Placer);
            Canvas.EndGroup();
        },
        LineDone, Waiting);
}

} // namespace

namespace {

void DrawStyled(kernel::TFigureCanvas& Canvas, const THeightGrid& Grid, const TSurfaceBox& Box,
                const TSurfaceStyle& Style, const THook& LineDone, const THook& Waiting) {
    if (Style.Plain()) {
        if (Style.View)
            DrawSurfaceView(Canvas, *Style.View, Grid, Style.ViewColour, LineDone);
        else
            DrawSurface(Canvas, Grid, LineDone, Waiting);
        return;
    }
    if (!Whole(Grid)) return;
    std::string Title;
    std::optional<TAxisLabelSet> Labels;
    const TLayout L = Lay(Canvas, Box, Style, Title, Labels);
    TLabelPlacer Placer(Canvas);
    const THeightColour Colour = Style.ColourByHeight ? WorldColour(Box, Style) : THeightColour{};

    // Contours on a surface of one colour take the one view's colour on the floor.
    const TContourSet Levels =
        Contours(Box, Style, Colour, L.Cells.empty() ? Style.ViewColour : L.Cells[0].Colour);
    // A file's page keeps no pixels: it is given only what is seen, not the painter's layers of
    // fills.
    const bool Page = !Canvas.NewLayer();

    kernel::TPantoGraph Plotter(Canvas);
    Plotter.SetWindow(0.0, 1.0, 0.0, 1.0);
    if (Threads() > 1 && std::all_of(L.Cells.begin(), L.Cells.end(),
                                     [](const TCell& Cell) { return Acceptable(Cell.Viewport); })) {
        DrawCellsOnThreads(Canvas, Plotter, L, Grid, Box, Style, Colour, Levels, Labels, Placer,
                           LineDone, Waiting, Page);
    } else {
        for (const TCell& Cell : L.Cells) {
            DrawCellMesh(Plotter, Canvas, Cell, Grid, Box, Style, Colour, Levels, LineDone, Page);
            if (Labels) {
                Canvas.Pen.Color = kernel::clBlack;
                Canvas.BeginGroup("labels");
                DrawAxisLabels(Cell.Labels, Labels->FontSize(), Cell.Bounds, Placer);
                Canvas.EndGroup();
            }
        }
    }
    Canvas.Pen.Color = kernel::clBlack;
    if (!Title.empty()) {
        Canvas.BeginGroup("title");
        Placer.Place(Canvas.ClipRect().Right / 2, L.Margin, Title,
                     {kernel::THorizontalAnchor::Centre, kernel::TVerticalAnchor::Top}, L.TitleSize,
                     Canvas.ClipRect());
        Canvas.EndGroup();
    }
    if (Style.ColourByHeight) {
        Canvas.BeginGroup("colour-bar");
        DrawColourBar(Canvas, L, Box, Style, Levels, Placer);
        Canvas.EndGroup();
    }
}

} // namespace

std::vector<std::array<TAxisTexts, 3>> LaidOutAxisTexts(const kernel::TFigureCanvas& Canvas,
                                                        const TSurfaceBox& Box,
                                                        const TSurfaceStyle& Style) {
    std::string Title;
    std::optional<TAxisLabelSet> Labels;
    const TLayout L = Lay(Canvas, Style.Shaped() ? ShapedBox(Box, Style.Aspect, Style.ZScale) : Box,
                          Style, Title, Labels);
    std::vector<std::array<TAxisTexts, 3>> Texts;
    if (Labels)
        for (const TCell& Cell : L.Cells)
            Texts.push_back(Cell.Labels);
    return Texts;
}

void DrawSurfacePicture(kernel::TFigureCanvas& Canvas, const THeightGrid& Grid,
                        const TSurfaceBox& Box, const TSurfaceStyle& Style, const THook& LineDone,
                        const THook& Waiting) {
    if (!Style.Shaped())
        return Smoothed(Canvas, Style.Antialias,
                        [&] { DrawStyled(Canvas, Grid, Box, Style, LineDone, Waiting); });
    // The heights of this picture alone, moved into the box it asks for.
    const TSurfaceBox Shaped = ShapedBox(Box, Style.Aspect, Style.ZScale);
    THeightGrid Moved = Grid;
    Reshape(Moved, Box, Shaped);
    Smoothed(Canvas, Style.Antialias,
             [&] { DrawStyled(Canvas, Moved, Shaped, Style, LineDone, Waiting); });
}

void Smoothed(kernel::TFigureCanvas& Canvas, bool Smooth, const std::function<void()>& Draw) {
    if (!Smooth) return Draw();
    // What was drawn is put on the pixels however the drawing ends.
    Canvas.SetAntialias(true);
    try {
        Draw();
    } catch (...) {
        Canvas.SetAntialias(false);
        throw;
    }
    Canvas.SetAntialias(false);
}

} // namespace wireplot::scenes
