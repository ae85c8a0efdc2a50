// The one table of style options. An option is added here, with the field of TStyle it sets:
// the command line, --help, the manual page, the Python keywords and stubs and the window's
// switches follow.
#include "plot/options.h"

#include "plot/internal.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace wireplot::plot {

namespace {

using scenes::TSurfaceStyle;

// The window's switch of an option, on the style the window draws.
constexpr TWindowSwitch NoSwitch{};

// Makes the switch of a plain bool field. The member pointer is a template argument, so the two
// lambdas capture nothing and one definition serves Hidden, Axes, ColourByHeight and Fill. Those
// four leave Relayout at false; among the entries with lambdas of their own, layout gives true
// there, light and contours false.
template <bool TSurfaceStyle::*Part> constexpr TWindowSwitch Plainly(bool Relayout = false) {
    return {[](const TSurfaceStyle& S) { return S.*Part; },
            [](TSurfaceStyle& S, bool On) { S.*Part = On; }, Relayout};
}

// A whole style option and its switch in the window.
struct TEntry {
    // The half that callers see: the option's names and texts, and the setters that write into a
    // TStyle, the style as it was asked for. Options() copies this half out of the table.
    TStyleOption Option;
    // Works on scenes::TSurfaceStyle, the resolved style, and not on the TStyle that the option's
    // setters fill. It is NoSwitch for an option that has no switch in the window.
    TWindowSwitch Window;
};

// The field is an optional, so false differs from unset: false is a request to turn the part off,
// while unset says that nothing was asked and leaves the default to ResolveStyle.
TStyle& Flag(TStyle& S, std::optional<bool> TStyle::*Field, bool On) {
    S.*Field = On;
    return S;
}

// The order here is the order in which StyleOptions() hands the options out. The last two members
// of an option are its setters, one for text and one for on or off, and a null one makes the
// matching SetOption throw. hidden, axes, fill and antialias have just the second, light has both,
// the others just the first. ylabel and zlabel leave the manual text empty because that of xlabel
// covers all three names, so they belong right after it.
const TEntry Entries[] = {
    {{"hidden", TOptionKind::Switch, "",
      "Hides the parts of the mesh behind the surface (the\ndefault for --function and --data).",
      "Shows every wire.",
      R"(.BR \-\-hidden ", " \-\-no\-hidden
Hides the parts of the mesh that lie behind the surface, or shows every wire.
Hidden lines are the default for
.B \-\-function
and
.BR \-\-data .)",
      TPythonValue::Flag, "bool", "", 0, "Hidden Lines", 'H',
      "Hidden lines on or off; the picture is drawn again.", nullptr,
      [](TStyle& S, bool On) { Flag(S, &TStyle::Hidden, On); }},
     Plainly<&TSurfaceStyle::Hidden>()},
    {{"axes", TOptionKind::Switch, "",
      "Draws axes with ticks, values and names (the default\nfor --function and --data).",
      "Draws no axes.",
      R"(.BR \-\-axes ", " \-\-no\-axes
Draws axes with ticks, values and names in every view, or none.
Axes are the default for
.B \-\-function
and
.BR \-\-data .)",
      TPythonValue::Flag, "bool", "", 0, "Axes", 'A', "Axes on or off.", nullptr,
      [](TStyle& S, bool On) { Flag(S, &TStyle::Axes, On); }},
     Plainly<&TSurfaceStyle::Axes>()},
    {{"colour", TOptionKind::Value, "height|none",
      "Colours the surface by height, with a colour bar beside\nthe views (the default for "
      "--function and --data), or\neach view in its own colour.",
      "",
      R"(.BR \-\-colour " height" | none
Colours the surface by height with a perceptually uniform colour map, from dark
violet through blue and green to yellow, and draws a colour bar with its values
beside the views (the default for
.B \-\-function
and
.BR \-\-data );
or draws each view in its own colour.)",
      TPythonValue::Text, R"(Literal["height", "none"])", "color", 0, "Colour by Height", 'C',
      "Colour by height on or off.",
      [](TStyle& S, std::string_view Text) {
          // A true result of ParseColouring picks Height. Translated turns the parser's error into
          // EInput, the type SetOption throws for an unknown name, so a caller has one type to
          // catch for both.
          S.Colour = Translated([&] { return scenes::ParseColouring(Text); }) ? TColour::Height
                                                                              : TColour::None;
      },
      nullptr},
     Plainly<&TSurfaceStyle::ColourByHeight>()},
    {{"colour-map", TOptionKind::Value, "NAME",
      "The colours by height: viridis (the default), cividis,\nmagma, inferno, plasma, grey, or "
      "blue-white-red, a\ndiverging map for heights either side of a middle.",
      "",
      R"(.BI \-\-colour\-map " name"
The colour map of colour by height:
.B viridis
(the default),
.BR cividis ,
.BR magma ,
.B inferno
and
.BR plasma ,
perceptually uniform from dark to light;
.B grey
(or
.BR gray ),
black to white in even steps of lightness; or
.BR blue\-white\-red ,
a diverging map whose two halves are equally light at equal distances from its
middle, for heights either side of a level such as the sea's (see
.BR \-\-colour\-centre ).
Asking for a map colours by height unless
.B \-\-colour none
is given.)",
      TPythonValue::Text,
      R"(Literal["viridis", "cividis", "magma", "inferno", "plasma", "grey", "gray", "blue-white-red"])",
      "cmap", 0, "", 0, "",
      [](TStyle& S, std::string_view Text) { S.ColourMap = ParseColourMap(Text); }, nullptr},
     NoSwitch},
    {{"colour-limits", TOptionKind::Value, "LO:HI",
      "The heights the colour map spans (default the data's;\nan end left empty is the data's "
      "own); heights beyond\ntake its end colours and the bar ends in a triangle\non that "
      "side.",
      "",
      R"(.BI \-\-colour\-limits " lo" : hi
The heights the colour map spans, in the data's units,
.I lo
below
.IR hi ;
the default is the data's range, and an end left empty, as in
.BR 0: ,
is the data's own.
Heights beyond take the map's end colours, and the colour bar, which then spans
.IR lo .. hi ,
ends in a triangle of that colour on each side where heights lie beyond.)",
      TPythonValue::Numbers, "Union[Tuple[float, float], str]", "", ':', "", 0, "",
      [](TStyle& S, std::string_view Text) { S.ColourLimits = ParseColourLimits(Text); }, nullptr},
     NoSwitch},
    {{"colour-centre", TOptionKind::Value, "V",
      "The height at the colour map's middle, each side\nstretched to its own end: sea level "
      "for land and sea\nwith blue-white-red.",
      "",
      R"(.BI \-\-colour\-centre " v"
Puts the colour map's middle at the height
.IR v ,
each side of it stretched to its own end of the map (or of the limits): with
.B \-\-colour\-map blue\-white\-red
and
.I v
at sea level, land is red and sea blue, however unequal their ranges.)",
      TPythonValue::Number, "Union[float, str]", "", 0, "", 0, "",
      [](TStyle& S, std::string_view Text) { S.ColourCentre = ParseColourCentre(Text); }, nullptr},
     NoSwitch},
    {{"colour-label", TOptionKind::Value, "TEXT",
      "The name above the colour bar, up to 200 characters\n(default the z axis's name).", "",
      R"(.BI \-\-colour\-label " text"
The name written above the colour bar, at most 200 characters; the default is
the z axis's name, shortened where the bar's values leave it no room.)",
      TPythonValue::Text, "str", "", 0, "", 0, "",
      [](TStyle& S, std::string_view Text) { S.ColourLabel = std::string(Text); }, nullptr},
     NoSwitch},
    {{"title", TOptionKind::Value, "TEXT",
      "The title at the top of the picture (default \"z = \"\nand the formula, or the "
      "file's name).",
      "",
      R"(.BI \-\-title " text"
The title at the top of the picture, at most 1000 characters.
The default is
.B z =
and the formula, or the name of the file; the built\-in surface has none.)",
      TPythonValue::Text, "str", "", 0, "", 0, "",
      [](TStyle& S, std::string_view Text) { S.Title = std::string(Text); }, nullptr},
     NoSwitch},
    {{"view", TOptionKind::Value, "AZ,EL[,DIST]",
      "The camera of the one view that fills the picture:\nazimuth and elevation in degrees "
      "(-90 to 90), distance\n6 to 100000 (default 30,30,15 for --function and --data).",
      "",
      R"(.BI \-\-view " az" , el\fR[\fP, dist\fR]\fP
Draws one perspective view that fills the picture instead of four: from an
azimuth of
.I az
and an elevation of
.I el
degrees (\-90 to 90), at a distance of
.I dist
(6 to 100000, the box being 4 wide; default 15).
A formula or a file is drawn in one view by default, from 30,30,15.)",
      TPythonValue::Numbers, "Union[Tuple[float, float], Tuple[float, float, float], str]", "", ',',
      "", 0, "", [](TStyle& S, std::string_view Text) { S.View = ParseView(Text); }, nullptr},
     NoSwitch},
    {{"layout", TOptionKind::Value, "one|four",
      "One view that fills the picture (the default for\n--function and --data), or the "
      "four views.",
      "",
      R"(.BR \-\-layout " one" | four
One view that fills the picture (the default for
.B \-\-function
and
.BR \-\-data ),
or the four views (the default for the built\-in surface).)",
      TPythonValue::Text, R"(Literal["one", "four"])", "", 0, "One View", 'V',
      "One view that fills the picture, or the four views.",
      [](TStyle& S, std::string_view Text) {
          // Maps the layout of the scenes to the public one: One stays One, anything else becomes
          // Four. If the parser throws, the assignment has not happened and S.Layout keeps its
          // value.
          S.Layout =
              Translated([&] { return scenes::ParseLayout(Text); }) == scenes::TPictureLayout::One
                  ? TLayout::One
                  : TLayout::Four;
      },
      nullptr},
     // One view from the camera it had, or the default one; else the four views.
     {[](const TSurfaceStyle& S) { return S.View.has_value(); },
      [](TSurfaceStyle& S, bool On) {
          // Static, so the camera outlives this call and is shared by whatever styles are switched
          // in the process; nothing locks it, so the switch has to be used on one thread. A view
          // from 50,20 that is switched off is kept here and comes back from 50,20 when switched
          // on.
          static std::optional<scenes::TCamera> Last;
          if (On) {
              // DefaultCamera is used when no camera was kept: before the first switching off, or
              // after switching off a style that already had the four views, which stores an empty
              // Last.
              S.View = Last.value_or(scenes::DefaultCamera);
          } else {
              // Has to come before the reset, which would lose the camera.
              Last = S.View;
              S.View.reset();
          }
      },
      true}},
    {{"xlabel", TOptionKind::Value, "TEXT",
      "The name of the x axis, up to 200 characters\n(default x, or the file's header).", "",
      R"(.BI \-\-xlabel " text" "\fR, \fP" \-\-ylabel " text" "\fR, \fP" \-\-zlabel " text"
Name the axes, up to 200 characters each (default x, y and z, or the names of a
file's header, which may be quoted and hold spaces and units, as
.IR "\(dqeast (m)\(dq" ).
Where every value of an axis shares a long common part, as map coordinates do,
the values are written less it and the part follows the name once, as
.IR "north (m)  +4.1e6" .)",
      TPythonValue::Text, "str", "", 0, "", 0, "",
      [](TStyle& S, std::string_view Text) { S.XLabel = std::string(Text); }, nullptr},
     NoSwitch},
    {{"ylabel", TOptionKind::Value, "TEXT", "The name of the y axis.", "", "", TPythonValue::Text,
      "str", "", 0, "", 0, "",
      [](TStyle& S, std::string_view Text) { S.YLabel = std::string(Text); }, nullptr},
     NoSwitch},
    {{"zlabel", TOptionKind::Value, "TEXT", "The name of the z axis.", "", "", TPythonValue::Text,
      "str", "", 0, "", 0, "",
      [](TStyle& S, std::string_view Text) { S.ZLabel = std::string(Text); }, nullptr},
     NoSwitch},
    {{"fill", TOptionKind::Switch, "",
      "Fills every cell of the surface, hiding what lies\nbehind it (the default for "
      "--function and --data\nwith hidden lines).",
      "Draws the mesh alone.",
      R"(.BR \-\-fill ", " \-\-no\-fill
Fills every cell of the surface in its colour, hiding what lies behind it, or
draws the mesh alone.
A fill is the default for
.B \-\-function
and
.B \-\-data
with hidden lines; it cannot go with
.BR \-\-no\-hidden .
Cells with a gap at a corner are left empty.)",
      TPythonValue::Flag, "bool", "", 0, "Fill", 'F', "Filled cells on or off.", nullptr,
      [](TStyle& S, bool On) { Flag(S, &TStyle::Fill, On); }},
     Plainly<&TSurfaceStyle::Fill>()},
    {{"light", TOptionKind::ValueOrOff, "AZ,EL",
      "Shades the filled surface by a light AZ degrees to the\nright of the viewer (negative: "
      "left), EL degrees up\n(-90 to 90; default -45,45: from the upper left).",
      "Fills without shading.",
      R"(.BI \-\-light " az" , el "\fR, \fP" \-\-no\-light
Shades the filled cells by a light far away,
.I az
degrees to the right of the viewer (negative: to the left) and
.I el
degrees above the ground (\-90 to 90): a cell turned away from the light is
darker, in the same hue, so that its colour still reads on the colour bar,
which shows the colours unshaded.
The default is \-45,45, from the viewer's upper left;
.B \-\-no\-light
fills without shading.)",
      TPythonValue::Numbers, "Union[bool, Tuple[float, float], str]", "", ',', "Light", 'L',
      "The light on or off.",
      [](TStyle& S, std::string_view Text) {
          // Parsed before Lit is touched, so a text that makes ParseLight throw changes neither
          // field.
          S.Light = ParseLight(Text);
          // Giving a direction also asks for the light, so "--no-light --light 20,60" ends with
          // the light on. The on-or-off setter below writes Lit alone, so a direction given
          // earlier stays in Light.
          S.Lit = true;
      },
      [](TStyle& S, bool On) { S.Lit = On; }},
     {[](const TSurfaceStyle& S) { return S.Light.has_value(); },
      [](TSurfaceStyle& S, bool On) {
          // Holds the direction while the light is off. It starts as a default TLight, which is
          // what switching on gives when no light has been switched off before.
          static scenes::TLight Last;
          // Switching off moves the direction into Last and leaves S.Light empty in one step. The
          // test before it matters: a second switching off would otherwise read an empty optional.
          // With it, that call changes nothing and Last keeps the direction, unlike the camera of
          // the layout switch.
          if (On)
              S.Light = Last;
          else if (S.Light)
              Last = *std::exchange(S.Light, std::nullopt);
      },
      false}},
    {{"lines", TOptionKind::Value, "auto|all|none",
      "The lines over a filled surface: enough to follow its\nshape, at least 6 pixels apart "
      "(auto, the default),\nevery one, or none.",
      "",
      R"(.BR \-\-lines " auto" | all | none
The grid lines over a filled surface:
.B auto
(the default) draws every k\-th line, each at its full resolution, so that the
lines stand at least 6 pixels apart;
.B all
every line;
.B none
no line.
A mesh without fill has every line.)",
      TPythonValue::Text, R"(Literal["auto", "all", "none"])", "", 0, "", 0, "",
      [](TStyle& S, std::string_view Text) {
          // Maps the enumeration of the scenes to the public one name by name. There is no default
          // branch, so a compiler that warns about unhandled enumerators points here when the
          // scenes gain a new one. A text the parser refuses throws EInput before the switch is
          // entered, and S.Lines keeps its value.
          switch (Translated([&] { return scenes::ParseLines(Text); })) {
          case scenes::TLines::Auto:
              S.Lines = TLines::Auto;
              break;
          case scenes::TLines::All:
              S.Lines = TLines::All;
              break;
          case scenes::TLines::None:
              S.Lines = TLines::None;
              break;
          }
      },
      nullptr},
     NoSwitch},
    {{"contours", TOptionKind::Value, "N|V1,V2,...",
      "Contour lines at up to N (1 to 50) levels at nice\nvalues, or at the levels V1,V2,... "
      "(one alone: V,),\non the surface and on the floor of its box, marked\non the colour "
      "bar.",
      "",
      R"(.BI \-\-contours " n" "\fR, \fP" \-\-contours " v1" , v2 ,...
Draws contour lines at up to
.I n
(1 to 50) levels at nice values, 1, 2 or 5 times a power of ten apart, or at the
levels
.IR v1 , v2 ,...
(up to 50; one level alone is written
.IR v1 ,
with its comma), on the surface and on the floor of its box, hidden where the
surface hides them, and marks each level across the colour bar and beside its
left side; the values at its right stay its even run of ticks.)",
      TPythonValue::Count, "Union[int, Tuple[float, ...], str]", "", ',', "Contours", 'K',
      "Contour lines on or off.",
      [](TStyle& S, std::string_view Text) {
          // A comma says levels at values; a number alone is a count.
          if (Text.find(',') != std::string_view::npos) {
              // "5," comes here because of its comma and means one level at height 5, while "5"
              // alone goes to the other branch and asks for up to 5 levels. The parse stands
              // before the reset, so a text that is refused leaves both fields as they were.
              S.ContourValues = ParseContourValues(Text);
              S.Contours.reset();
          } else {
              S.Contours = ParseContours(Text);
              // Each branch clears the field of the other, so the last request wins: "2,4.5"
              // followed by "8" leaves a count of 8 and no values.
              S.ContourValues.reset();
          }
      },
      nullptr},
     {[](const TSurfaceStyle& S) { return S.Contours > 0 || !S.ContourValues.empty(); },
      [](TSurfaceStyle& S, bool On) {
          // The count to return to: 10 until a style with a count above 0 has been switched off.
          // Like the camera of the layout switch, it is shared by the styles switched in the
          // process.
          static int Last = 10;
          static std::vector<double> LastValues;
          if (On) {
              // Kept values take precedence over the kept count, so LastValues has to be empty
              // whenever the count is the one to come back.
              if (LastValues.empty())
                  S.Contours = Last;
              else
                  S.ContourValues = LastValues;
          } else if (!S.ContourValues.empty()) {
              // Keeps the levels and empties the style's list in one step. When the style has
              // neither values nor a count, both branches are passed over and what was kept
              // earlier stays.
              LastValues = std::exchange(S.ContourValues, {});
          } else if (S.Contours > 0) {
              // Without this, values kept earlier would win over the count now being switched off.
              // Example: levels 5 and 10 are switched off, then a style with a count of 7 is; the
              // next switching on gives 7, not 5 and 10.
              LastValues.clear();
              Last = std::exchange(S.Contours, 0);
          }
      },
      false}},
    {{"antialias", TOptionKind::Switch, "",
      "Smooths the lines and the edges of the filled cells in\na PNG and in the window (the "
      "default for --function\nand --data).",
      "Draws every line and edge pixel for pixel.",
      R"(.BR \-\-antialias ", " \-\-no\-antialias
Smooths the lines, the edges of the filled cells and the edge of the surface in
a PNG and in the window: they are drawn three times finer each way and each
pixel is mixed from the nine parts that cover it, so that cells sharing an edge
leave no seam; or draws every line and edge pixel for pixel.
Smoothing is the default for
.B \-\-function
and
.BR \-\-data ;
the built-in surface keeps its exact pixels unless
.B \-\-antialias
is given.
SVG and PDF leave smoothing to their viewer.
While a view is turned by the mouse, its coarse frames are not smoothed.)",
      TPythonValue::Flag, "bool", "", 0, "", 0, "", nullptr,
      [](TStyle& S, bool On) { Flag(S, &TStyle::Antialias, On); }},
     NoSwitch},
    {{"aspect", TOptionKind::Value, "X:Y:Z|data|auto",
      "The box's proportions: X:Y:Z whatever the range\n(1:1:1 a cube); data: x, y and z in "
      "one unit, the\ntrue relief; auto (the default): the range's x:y, z\nto a fixed share.",
      "",
      R"(.BR \-\-aspect " \fIx\fP:\fIy\fP:\fIz\fP" | data | auto
The proportions of the surface's box:
.IB x : y : z
makes its sides so, whatever the range
.RB ( 1:1:1
a cube);
.B data
draws x, y and z in one unit, so that a surface in metres over metres shows its
true relief;
.B auto
(the default) keeps the range's proportions of x and y and gives z a fixed share
of the box.
The box is then made as large as the views hold it; the axes' values stay those
of the data.)",
      TPythonValue::Numbers, "Union[Tuple[float, float, float], str]", "", ':', "", 0, "",
      [](TStyle& S, std::string_view Text) { S.Aspect = ParseAspect(Text); }, nullptr},
     NoSwitch},
    {{"zscale", TOptionKind::Value, "F",
      "Multiplies the box's height by F: with --aspect data\nthe relief F times its true "
      "height; with auto or X:Y:Z\nthe box F times as high (default 1).",
      "",
      R"(.BI \-\-zscale " f"
Multiplies the height of the box by
.IR f ,
a number above 0 (default 1): with
.B \-\-aspect data
a vertical exaggeration, the relief
.I f
times its true height; with
.B auto
or a ratio, the box
.I f
times as high for its width, the whole then made as large as the view holds it.)",
      TPythonValue::Number, "Union[float, str]", "", 0, "", 0, "",
      [](TStyle& S, std::string_view Text) { S.ZScale = ParseZScale(Text); }, nullptr},
     NoSwitch},
    {{"background", TOptionKind::Value, "white|none|#rrggbb",
      "The page under the picture: white (the default), none\n(a PNG with alpha, an SVG or "
      "PDF page left bare), or a\ncolour. The window keeps its own white.",
      "",
      R"(.BR \-\-background " white" | none | \fB#\fP\fIrrggbb\fP
The page under the picture:
.B white
(the default);
.BR none :
a PNG with an alpha channel, transparent where nothing is drawn and with
smoothed edges that lie over any ground as if drawn on it, and an SVG or PDF
page with nothing under the drawing; or a colour in hexadecimal, which fills the
page.
The window draws on its own white whatever is asked.)",
      TPythonValue::Text, "str", "facecolor", 0, "", 0, "",
      [](TStyle& S, std::string_view Text) { S.Background = ParseBackground(Text); }, nullptr},
     NoSwitch},
};

// Taken from the table itself, so the array in Options() and the bound in WindowSwitch follow when
// an entry is added.
constexpr std::size_t Count = std::size(Entries);

// The options without their window halves, side by side as a span of TStyleOption needs them. The
// array is built at the first call, which C++ guards against several threads arriving at once, and
// the same one is returned from then on. Pointers and references into it are handed to callers,
// and WindowSwitch depends on getting one of them back.
const std::array<TStyleOption, Count>& Options() {
    static const std::array<TStyleOption, Count> Table = [] {
        std::array<TStyleOption, Count> Made{};
        // Keeps the index of each entry: Made[k] belongs to Entries[k]. WindowSwitch goes back
        // from one to the other by that number, so nothing may be left out or sorted here.
        for (std::size_t k = 0; k < Count; ++k)
            Made[k] = Entries[k].Option;
        return Made;
    }();
    return Table;
}

// The two arguments are not interchangeable: Name is what the caller wrote, Option the name in the
// table. "colour_map" and "colour-map" both match "colour-map", but an underscore in the table
// would not match a hyphen from the caller. Case counts, and since the lengths must agree,
// "colour" is not taken for the start of "colour-map".
bool SameName(std::string_view Name, std::string_view Option) {
    // Python's keyword is the name with '_' for '-'.
    if (Name.size() != Option.size()) return false;
    for (std::size_t k = 0; k < Name.size(); ++k)
        if (Name[k] != Option[k] && !(Name[k] == '_' && Option[k] == '-')) return false;
    return true;
}

// Turns the null of FindStyleOption into an EInput, so both forms of SetOption can use the result
// without a test.
const TStyleOption& Known(std::string_view Name) {
    if (const TStyleOption* Option = FindStyleOption(Name)) return *Option;
    // The name comes from the caller and can have any length: substr puts at most its first 40
    // bytes into the message and takes a shorter name whole.
    throw EInput("no style option is called \"" + scenes::OneLine(Name.substr(0, 40)) + "\"");
}

} // namespace

// The span looks into the static array of Options(), so it stays valid while the program runs and
// copies nothing.
std::span<const TStyleOption> StyleOptions() {
    return Options();
}

// Compares the options' main names and does not look at the other spellings in the table, such as
// "cmap". Null means that no option matches. The pointer leads into the shared array, so it can be
// kept and its target can be given to WindowSwitch.
const TStyleOption* FindStyleOption(std::string_view Name) {
    for (const TStyleOption& Option : Options())
        if (SameName(Name, Option.Name)) return &Option;
    return nullptr;
}

// The name and the kind of option are checked before the setter runs, so either error leaves Style
// as it was. "hidden" with a text ends in "hidden is a switch: it takes no value", because its
// text setter is null.
void SetOption(TStyle& Style, std::string_view Name, std::string_view Text) {
    const TStyleOption& Option = Known(Name);
    if (!Option.Set) throw EInput(std::string(Option.Name) + " is a switch: it takes no value");
    Option.Set(Style, Text);
}

// Between these two overloads a plain string literal as the last argument would choose this one,
// since C++ prefers the built-in conversion from pointer to bool over the one to std::string_view.
// A caller with a text has to pass a std::string_view or a std::string.
void SetOption(TStyle& Style, std::string_view Name, bool On) {
    const TStyleOption& Option = Known(Name);
    // light has both setters and so is accepted by both overloads; an option such as "title" has
    // none for on or off and ends here.
    if (!Option.Turn) throw EInput(std::string(Option.Name) + " takes a value, not on or off");
    Option.Turn(Style, On);
}

// Option has to be the element that StyleOptions() or FindStyleOption() gave out, not a copy of
// it, because it is recognised by its address and not by its name.
const TWindowSwitch& WindowSwitch(const TStyleOption& Option) {
    const auto& Table = Options();
    // The distance from the start of the array is the index in Entries: for "colour", the third
    // option, it is 2, and Entries[2].Window switches ColourByHeight.
    const auto At = std::size_t(&Option - Table.data());
    return At < Count ? Entries[At].Window : NoSwitch;
}

// Fills the usual table of edit distances for each candidate but keeps three rows of it. While row
// i is computed, Next is that row, Row is row i - 1 and Before is row i - 2; entry j of row i
// counts the edits from the first i characters of Name to the first j of the candidate. The result
// is empty when no candidate is near enough, and letter case counts as a difference.
std::string NearestName(std::string_view Name, std::span<const std::string_view> Names) {
    // Edits (insert, delete, change, swap two neighbours) from Name to each of Names; a name
    // within a third of its length, at most 3, is a slip.
    std::string Nearest;
    // One more than the number of edits allowed, so that the strict comparison below admits
    // exactly that number. A name of 4 letters gives max(1, 4 / 3) = 1 edit and Best = 2; 8
    // letters give 2 edits and Best = 3; from 9 letters on it is 3 edits and Best = 4. The inner
    // max lets names of one or two letters still have one edit.
    std::size_t Best = std::min<std::size_t>(3, std::max<std::size_t>(1, Name.size() / 3)) + 1;
    std::vector<std::size_t> Before, Row, Next;
    for (const std::string_view Candidate : Names) {
        const std::size_t N = Candidate.size();
        // These zeros give Before its length but are not read: it is used from i = 2 on, and by
        // then it holds row 0.
        Before.assign(N + 1, 0);
        Row.resize(N + 1);
        Next.resize(N + 1);
        // Row 0: from nothing to the first j characters of the candidate takes j insertions.
        for (std::size_t j = 0; j <= N; ++j)
            Row[j] = j;
        for (std::size_t i = 1; i <= Name.size(); ++i) {
            // The first i characters of Name become an empty text by i deletions.
            Next[0] = i;
            for (std::size_t j = 1; j <= N; ++j) {
                const std::size_t Change = Row[j - 1] + (Name[i - 1] == Candidate[j - 1] ? 0 : 1);
                // In this order: delete the character of Name, insert the one of the candidate, or
                // change one into the other, which costs nothing when they are equal.
                Next[j] = std::min({Row[j] + 1, Next[j - 1] + 1, Change});
                // Two neighbours swapped cost one edit, counted from before the pair, two rows up
                // and two columns back. For "veiw" and "view" at i = 3, j = 3 this gives Before[1]
                // + 1 = 1. Without it the distance would be 2, and a name of four letters, which
                // is allowed one edit, would not find "view".
                if (i > 1 && j > 1 && Name[i - 1] == Candidate[j - 2] &&
                    Name[i - 2] == Candidate[j - 1])
                    Next[j] = std::min(Next[j], Before[j - 2] + 1);
            }
            // The copy has to come before the swap: Before takes row i - 1 while Row still holds
            // it, then Next becomes Row. The storage that lands in Next is overwritten in the
            // following round.
            Before = Row;
            std::swap(Row, Next);
        }
        // After the last swap Row belongs to the whole of Name, so Row[N] is the full distance.
        // The comparison is strict, so of two candidates equally near, the one earlier in Names is
        // kept.
        if (Row[N] < Best) {
            Best = Row[N];
            Nearest = std::string(Candidate);
        }
    }
    return Nearest;
}

} // namespace wireplot::plot
