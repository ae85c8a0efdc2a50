// The picture of a surface a reader can trust: nice ticks, the colour map, the style's
// defaults and refusals, and the layout of titles, axes and colour bar on a recording canvas.
#include "scenes/colour_map.h"
#include "scenes/contours.h"
#include "scenes/surface_picture.h"
#include "scenes/ticks.h"
#include "tests/support/comma_locale.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/sampled_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>

using namespace wireplot;

namespace {

using namespace wireplot::scenes;
using wireplot::testsupport::Sampled;
using wireplot::testsupport::TCommaLocale;
using wireplot::testsupport::TRecordingCanvas;

// Each range must give 4 to 8 ticks with a step of 1, 2 or 5 times a power of ten, rising, near
// enough to the range, and with no label used twice. The ranges reach from subnormal numbers to
// nearly the largest double, where a plain High - Low overflows.
TEST(Ticks, AreNiceInsideTheRangeAndTheirLabelsDistinct) {
    const struct {
        double Low, High;
        double Step; // 0: only checked to be nice
    } Cases[] = {
        {0, 10, 2},
        {-1.2, 1.2, 0.5},
        {99.01, 100.99, 0.5},
        {-7.3, -2.1, 1},
        {0, 1, 0.2},
        {1, 1 + 1e-12, 0},
        {-1e300, 1e300, 0},
        {1e-9, 3e-9, 5e-10},
        {-1.7e308, 1.7e308, 0},
        {123456789, 123456790, 0.2},
        {0.0, 1.6, 0},
        {-3e-310, 2e-310, 0},
    };
    for (const auto& Case : Cases) {
        // A stream rather than std::to_string, which would write 1e-9 as 0.000000 and 1e300 with
        // hundreds of digits.
        std::ostringstream Trace;
        Trace << Case.Low << " .. " << Case.High;
        SCOPED_TRACE(Trace.str());
        const TTicks Ticks = NiceTicks(Case.Low, Case.High);
        EXPECT_GE(Ticks.Count, 4);
        EXPECT_LE(Ticks.Count, 8);
        if (Case.Step != 0) {
            EXPECT_DOUBLE_EQ(Ticks.Step, Case.Step);
        }
        // Dividing by the power of ten at or below the step leaves its leading figure: for 0.2 the
        // logarithm is about -0.7, its floor -1, and 0.2 / 0.1 = 2. The comparison is loose
        // because the power and the quotient are both rounded.
        const double Mantissa = Ticks.Step / std::pow(10.0, std::floor(std::log10(Ticks.Step)));
        EXPECT_TRUE(std::fabs(Mantissa - 1) < 1e-9 || std::fabs(Mantissa - 2) < 1e-9 ||
                    std::fabs(Mantissa - 5) < 1e-9)
            << Ticks.Step;
        std::set<std::string> Labels;
        for (int k = 0; k < Ticks.Count; ++k) {
            // At most 2% of the range beyond either end.
            const double Slack = (Case.High * 0.5 - Case.Low * 0.5) * 0.0401;
            // Slack is taken from halved ends, as the full width of -1.7e308 to 1.7e308 would be
            // infinite and let anything pass. Half the width times 0.0401 is just over 2% of the
            // whole: 0.2005 for the range 0 to 10.
            EXPECT_GE(Ticks.At(k), Case.Low - Slack);
            EXPECT_LE(Ticks.At(k), Case.High + Slack);
            if (k > 0) {
                EXPECT_GT(Ticks.At(k), Ticks.At(k - 1));
            }
            const std::string Label = TickLabel(Ticks.At(k), Ticks.Step);
            EXPECT_NE(Label, "-0");
            // The insertion reports false when the label is already there, which is how two ticks
            // written with too few decimals are found.
            EXPECT_TRUE(Labels.insert(Label).second) << Label << " twice";
        }
    }
    // A range of no width still has its one value to mark, while an end that is not a number
    // leaves nothing to mark.
    EXPECT_EQ(NiceTicks(3, 3).Count, 1);
    EXPECT_EQ(NiceTicks(3, 3).At(0), 3);
    EXPECT_EQ(NiceTicks(0, NAN).Count, 0);
    // Neighbours only an ulp apart: no ticks the doubles cannot tell apart.
    const TTicks Narrow = NiceTicks(1.0, std::nextafter(1.0, 2.0));
    // Two neighbouring doubles are the only values in their range, so a third tick would have to
    // repeat one of them.
    EXPECT_LE(Narrow.Count, 2);
    // Subnormal widths, whose half rounds to zero: ticks, each labelled.
    constexpr double Tiny = std::numeric_limits<double>::denorm_min();
    for (const auto& [Low, High] : {std::pair{0.0, Tiny}, std::pair{-Tiny, 0.0},
                                    std::pair{Tiny, 3 * Tiny}, std::pair{-1e-320, 1e-320}}) {
        const TTicks Ticks = NiceTicks(Low, High);
        ASSERT_GE(Ticks.Count, 1) << Low << ".." << High;
        for (int k = 0; k < Ticks.Count; ++k)
            EXPECT_FALSE(TickLabel(Ticks.At(k), Ticks.Step).empty());
    }
}

// The step decides the decimals, not the value: 100 is written 100.0 beside a step of 0.5, but
// 2000 stays whole beside a step of 500. A value that is tiny against its step, such as -1e-17
// against 0.5, is rounding left over from zero and reads 0 without a sign.
TEST(Ticks, LabelsReadAsNumbersInTheData) {
    const struct {
        double V, Step;
        const char* Text;
    } Cases[] = {
        {100, 0.5, "100.0"},
        {-0.5, 0.5, "-0.5"},
        {0, 0.5, "0"},
        {2000, 500, "2000"},
        {-1e-17, 0.5, "0"},
        {1e300, 5e299, "1.0e+300"},
        {2.5e-7, 5e-8, "2.5e-07"},
        {123456789.2, 0.2, "123456789.2"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(TickLabel(Case.V, Case.Step), Case.Text) << Case.V;
    // The same in a locale of decimal commas, as a desktop program runs in, for the labels and
    // the note of a common offset.
    const TCommaLocale Comma;
    // The skip leaves the test here on a machine without this locale. The checks above have run by
    // then, and their failures still count.
    if (!Comma.Valid()) GTEST_SKIP() << "no locale " << testsupport::CommaLocaleName;
    for (const auto& Case : Cases)
        EXPECT_EQ(TickLabel(Case.V, Case.Step), Case.Text) << Case.V;
    // A step of zero gives no spacing to take decimals from, so the value keeps all nine of its
    // own.
    EXPECT_EQ(TickLabel(0.123456789, 0.0), "0.123456789");
    // The range is one wide, so its step is 0.2 and its first tick 4100000.6. Less the common
    // 4.1e6 that leaves 0.6, with the common part moved to the note.
    const TTickTexts Offset = TickTexts(NiceTicks(4100000.5, 4100001.5));
    EXPECT_EQ(Offset.Note, "+4.1e6");
    EXPECT_EQ(Offset.Values.front(), "0.6");
}

// A value and its note together must give the tick back: 4131000 is 1000 with +4.13e6, and 512000
// is 2000 with +510000. Auto writes both of these in full and Shared splits them, but 0 to 10 has
// no common part, so Shared leaves its note empty.
TEST(Ticks, LongNumbersStandInFullOrLessTheirCommonPartAndPowersOnlyForTheVeryLargeOrSmall) {
    // The literals below are split after their hex escapes on purpose: an escape takes in every
    // hex digit that follows it, so a digit of the number written directly behind would become
    // part of the escape.
    const struct {
        double Low, High;
        TTickForm Form;
        const char* First; // the first value as written
        const char* Note;
    } Cases[] = {
        {512000, 514000, TTickForm::Auto, "512000", ""},
        {4131000, 4133000, TTickForm::Auto, "4131000", ""},
        {4131000, 4133000, TTickForm::Shared, "1000", "+4.13e6"},
        {512000, 514000, TTickForm::Shared, "2000", "+510000"},
        {-84.41, -84.08, TTickForm::Auto,
         "\xe2\x88\x92"
         "84.4",
         ""},
        // Five digits or more in common: less them in any form.
        {4100000, 4100200, TTickForm::Auto, "0", "+4.1e6"},
        {1e12, 3e12, TTickForm::Auto, "1.0",
         "\xc3\x97"
         "1e12"},
        {2e-6, 9e-6, TTickForm::Auto, "2",
         "\xc3\x97"
         "1e\xe2\x88\x92"
         "6"},
        {0, 10, TTickForm::Shared, "0", ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Low) + " .. " + std::to_string(Case.High));
        const TTickTexts Texts = TickTexts(NiceTicks(Case.Low, Case.High), Case.Form);
        // An assertion, since the first value is read next.
        ASSERT_FALSE(Texts.Values.empty());
        EXPECT_EQ(Texts.Values[0], Case.First);
        EXPECT_EQ(Texts.Note, Case.Note);
    }
}

TEST(ColourMap, RunsFromVioletToYellowThroughItsKeyColoursGettingLighter) {
    // Red sits in the lowest byte of a colour, then green, then blue, so the key colours below are
    // listed in the order of the shifts.
    const auto Channels = [](kernel::TColor C) {
        return std::array<int, 3>{int(C & 0xff), int(C >> 8 & 0xff), int(C >> 16 & 0xff)};
    };
    const struct {
        double T;
        std::array<int, 3> Rgb;
    } Keys[] = {{0, {0x44, 0x01, 0x54}}, {0.5, {0x21, 0x91, 0x8c}}, {1, {0xfd, 0xe7, 0x25}}};
    // Three units of slack in each channel, because the map holds a limited number of colours and
    // a key position may fall between two of them.
    for (const auto& Key : Keys) {
        const auto Got = Channels(ColourAt(Key.T));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Got[std::size_t(c)], Key.Rgb[std::size_t(c)], 3) << Key.T;
    }
    std::set<kernel::TColor> Distinct;
    double Last = -1;
    // 1001 samples over the whole map. Last starts at -1 so that the first sample passes.
    for (int n = 0; n <= 1000; ++n) {
        const kernel::TColor C = ColourAt(n / 1000.0);
        Distinct.insert(C);
        const auto Rgb = Channels(C);
        // Green weighs most and blue least in how light a colour looks. The violet key comes to
        // about 21 and the yellow one to about 222. A fall of up to half a unit between samples is
        // allowed, for channels rounded to whole numbers.
        const double Luma = 0.2126 * Rgb[0] + 0.7152 * Rgb[1] + 0.0722 * Rgb[2];
        EXPECT_GE(Luma, Last - 0.5) << n;
        Last = Luma;
    }
    EXPECT_LE(int(Distinct.size()), ColourSteps);
    // Positions below the map take its first colour, and one that is not a number takes the
    // middle. So does a surface of one height, where the position would otherwise be zero divided
    // by zero.
    EXPECT_EQ(ColourAt(-5), ColourAt(0));
    EXPECT_EQ(ColourAt(NAN), ColourAt(0.5));
    const THeightColour Flat = HeightColour(2, 2);
    EXPECT_EQ(Flat(2), ColourAt(0.5));
}

TEST(Style, DefaultsAreOnForAUsersSurfaceAndOffForTheBuiltIn) {
    // An empty request leaves everything to the defaults. The second argument picks the set, true
    // for a user's surface and false for the built-in one, and the third is the title used when
    // the request has none.
    const TSurfaceStyle User = ResolveSurfaceStyle({}, true, "z = x");
    EXPECT_TRUE(User.Hidden);
    EXPECT_TRUE(User.Axes);
    EXPECT_TRUE(User.ColourByHeight);
    EXPECT_TRUE(User.Fill);
    EXPECT_EQ(User.Light, TLight{});
    EXPECT_EQ(User.Lines, TLines::Auto);
    EXPECT_EQ(User.Title, "z = x");
    EXPECT_EQ(User.View, DefaultCamera);
    const TSurfaceStyle Own = ResolveSurfaceStyle({}, false, "anything");
    EXPECT_TRUE(Own.Plain());
    EXPECT_FALSE(Own.View);
    // No fill without hidden lines, unless asked; no light when asked off.
    TSurfaceRequest Mesh;
    // Fill was not asked for here, so its default gives way quietly. Asking for fill and no hidden
    // lines together is refused instead, as the test of refusals checks.
    Mesh.Hidden = false;
    EXPECT_FALSE(ResolveSurfaceStyle(Mesh, true, "").Fill);
    TSurfaceRequest Dark;
    // Switching the light off wins over a direction given in the same request.
    Dark.Lit = false;
    Dark.Light = TLight{10, 20};
    EXPECT_FALSE(ResolveSurfaceStyle(Dark, true, "").Light);
    TSurfaceRequest FilledOwn;
    // Asking for fill on the built-in surface switches hidden lines on as well, because fill
    // cannot do without them. The light given is kept as it is.
    FilledOwn.Fill = true;
    FilledOwn.Light = TLight{10, 20};
    EXPECT_TRUE(ResolveSurfaceStyle(FilledOwn, false, "").Fill);
    EXPECT_TRUE(ResolveSurfaceStyle(FilledOwn, false, "").Hidden);
    EXPECT_EQ(ResolveSurfaceStyle(FilledOwn, false, "").Light, (TLight{10, 20}));

    // The layout: four views on request, one for the built-in surface on request, and a view
    // given is one view.
    TSurfaceRequest Four;
    Four.Layout = TPictureLayout::Four;
    // A style with no view stands for the four views, so asking for four has to clear the camera a
    // user's surface gets by default.
    EXPECT_FALSE(ResolveSurfaceStyle(Four, true, "z = x").View);
    TSurfaceRequest One;
    One.Layout = TPictureLayout::One;
    EXPECT_EQ(ResolveSurfaceStyle(One, false, "").View, DefaultCamera);
    TSurfaceRequest Camera;
    Camera.View = TCamera{10, 20, 30};
    EXPECT_EQ(ResolveSurfaceStyle(Camera, false, "").View, Camera.View);
    // One camera and four views contradict each other, and neither wins: the request is refused.
    Camera.Layout = TPictureLayout::Four;
    EXPECT_THROW(ResolveSurfaceStyle(Camera, true, ""), TStyleError);
    EXPECT_THROW(ParseLayout("three"), TStyleError);

    TSurfaceRequest Asked;
    Asked.Hidden = false;
    Asked.Axes = true;
    Asked.ColourByHeight = true;
    // A title is one line of the picture, so the line break must come out as a space.
    Asked.Title = "line\none";
    Asked.View = TCamera{30, -45, 8};
    const TSurfaceStyle BuiltIn = ResolveSurfaceStyle(Asked, false, "");
    EXPECT_FALSE(BuiltIn.Hidden);
    EXPECT_TRUE(BuiltIn.Axes);
    EXPECT_TRUE(BuiltIn.ColourByHeight);
    EXPECT_EQ(BuiltIn.Title, "line one");
    EXPECT_EQ(BuiltIn.View, (TCamera{30, -45, 8}));
}

TEST(Style, RefusesWhatCannotBeDrawn) {
    // Runs an action and returns the message of its refusal, or "(accepted)" when nothing was
    // thrown, so that both outcomes compare as text. Exceptions of other types are not caught and
    // fail the test.
    const auto Refusal = [](const std::function<void()>& Action) -> std::string {
        try {
            Action();
        } catch (const TStyleError& Error) {
            return Error.what();
        }
        return "(accepted)";
    };
    // The distance may be left out and then takes the default. The elevation may be straight down,
    // since the limits of 90 degrees are themselves allowed.
    EXPECT_EQ(ParseView("30,20"), (TCamera{30, 20, DefaultViewDistance}));
    EXPECT_EQ(ParseView("-30,-90,6.5"), (TCamera{-30, -90, 6.5}));
    // Three kinds of refusal: a text of the wrong shape, a value outside its limits, and a number
    // no double can hold, such as 1e-400, which would otherwise turn silently into 0. "nan" counts
    // as no number although the usual parsers take it.
    const struct {
        const char* View;
        const char* Says;
    } Views[] = {
        {"30", "view \"30\" is not AZ,EL or AZ,EL,DIST in numbers"},
        {"a,b", "view \"a,b\" is not AZ,EL or AZ,EL,DIST in numbers"},
        {"1,2,3,4", "view \"1,2,3,4\" is not AZ,EL or AZ,EL,DIST in numbers"},
        {"1,nan", "view \"1,nan\" is not AZ,EL or AZ,EL,DIST in numbers"},
        {"0,91", "view elevation must lie within -90 to 90 degrees"},
        {"0,-90.5", "view elevation must lie within -90 to 90 degrees"},
        {"0,10,0", "view distance must lie within 6 to 100000 (the box is 4 wide)"},
        {"0,10,-3", "view distance must lie within 6 to 100000 (the box is 4 wide)"},
        {"30,30,0.5", "view distance must lie within 6 to 100000 (the box is 4 wide)"},
        {"0,90,1e-300", "view distance must lie within 6 to 100000 (the box is 4 wide)"},
        {"0,0,1e300", "view distance must lie within 6 to 100000 (the box is 4 wide)"},
        {"1e-400,0", "view: number out of range: \"1e-400\""},
    };
    for (const auto& Case : Views)
        EXPECT_EQ(Refusal([&] { ParseView(Case.View); }), Case.Says);
    EXPECT_TRUE(ParseColouring("height"));
    EXPECT_FALSE(ParseColouring("none"));
    EXPECT_EQ(Refusal([] { ParseColouring("rainbow"); }),
              "colour \"rainbow\" is not known: the colourings are \"height\" and \"none\"");
    // The accepted entry goes through the same table and must give "(accepted)". Infinity is
    // answered as a wrong shape, not as an elevation or azimuth out of its limits.
    const struct {
        const char* Light;
        const char* Says;
    } Lights[] = {
        {"-45,45", "(accepted)"},
        {"10", "light \"10\" is not AZ,EL in numbers"},
        {"1,2,3", "light \"1,2,3\" is not AZ,EL in numbers"},
        {"a,b", "light \"a,b\" is not AZ,EL in numbers"},
        {"0,inf", "light \"0,inf\" is not AZ,EL in numbers"},
        {"0,90.5", "light elevation must lie within -90 to 90 degrees"},
        {"0,-91", "light elevation must lie within -90 to 90 degrees"},
    };
    for (const auto& Case : Lights)
        EXPECT_EQ(Refusal([&] { ParseLight(Case.Light); }), Case.Says) << Case.Light;
    // Blanks around either number are ignored.
    EXPECT_EQ(ParseLight(" 30 , -10 "), (TLight{30, -10}));
    EXPECT_EQ(ParseLines("all"), TLines::All);
    EXPECT_EQ(Refusal([] { ParseLines("some"); }),
              "lines \"some\" is not known: the choices are \"auto\", \"all\" and \"none\"");
    TSurfaceRequest Unhidden;
    Unhidden.Hidden = false;
    Unhidden.Fill = true;
    EXPECT_EQ(Refusal([&] { ResolveSurfaceStyle(Unhidden, true, ""); }),
              "a filled surface hides what lies behind it: fill needs hidden lines");
    TSurfaceRequest Long;
    Long.Title = std::string(1000, 'a');
    EXPECT_EQ(Refusal([&] { ResolveSurfaceStyle(Long, true, ""); }), "(accepted)");
    // Characters, not bytes: 1000 two-byte letters are allowed, 1001 letters are not.
    Long.Title = std::string(500, 'a');
    // After the loop the title has 500 + 500 = 1000 characters in 1500 bytes, so a limit counted
    // in bytes would refuse it. One letter more makes 1001.
    for (int k = 0; k < 500; ++k)
        *Long.Title += "\xc3\xa9";
    EXPECT_EQ(Refusal([&] { ResolveSurfaceStyle(Long, true, ""); }), "(accepted)");
    *Long.Title += "a";
    EXPECT_EQ(Refusal([&] { ResolveSurfaceStyle(Long, true, ""); }),
              "title has 1001 characters; at most 1000 are allowed");
    TSurfaceRequest Below;
    // This camera never went through ParseView, so resolving a style must check the limits itself.
    // Both the elevation and the distance are out of range, and the test leaves open which of them
    // is named.
    Below.View = TCamera{0, 100, 5};
    EXPECT_NE(Refusal([&] { ResolveSurfaceStyle(Below, true, ""); }), "(accepted)");
}

// --- The picture --------------------------------------------------------------------------------

double Ripple(double X, double Y) {
    // Heights lie between 99 and 101: a small relief on a large offset, which puts labels with
    // decimals on the z axis and shows whether the fit uses the range of the data rather than its
    // distance from zero.
    return 100 + std::sin(3 * X) * std::cos(2 * Y);
}

// Two routes to one picture: the plain drawing functions and DrawSurfacePicture with nothing
// switched on. Comparing the recorded calls holds them to the same calls in the same order, first
// for the default layout and then for a single camera.
TEST(Picture, WithNothingAskedIsTheScenesOwnPicture) {
    const TFittedSurface S = Sampled(Ripple, 21, 13, 0, 4, -1, 1);
    TRecordingCanvas Scene(400, 400), Picture(400, 400);
    DrawSurface(Scene, S.Grid);
    DrawSurfacePicture(Picture, S.Grid, S.Box, ResolveSurfaceStyle({}, false, ""));
    EXPECT_EQ(Scene.Calls, Picture.Calls);
    EXPECT_TRUE(Picture.Texts.empty());

    TSurfaceStyle One;
    One.View = TCamera{10, 20, 12};
    TRecordingCanvas View(300, 200), OneView(300, 200);
    DrawSurfaceView(View, *One.View, S.Grid, One.ViewColour);
    DrawSurfacePicture(OneView, S.Grid, S.Box, One);
    EXPECT_EQ(View.Calls, OneView.Calls);
}

// An azimuth of whole turns and more is the angle left over: 1e308 degrees has one exactly,
// which radians lose entirely.
TEST(Picture, AViewAndALightTurnedByWholeTurnsAreTheSameViewAndLight) {
    const TFittedSurface S = Sampled(Ripple, 21, 13, 0, 4, -1, 1);
    // fmod is exact, so this is the true remainder of 1e308 degrees. It takes the sign of its
    // first argument, hence -Left for the light turned the other way.
    const double Left = std::fmod(1e308, 360.0);
    TSurfaceRequest Far, Near;
    Far.View = TCamera{1e308, 45, 15};
    Far.Light = TLight{-1e308, 30};
    Near.View = TCamera{Left, 45, 15};
    Near.Light = TLight{-Left, 30};
    TRecordingCanvas Turned(300, 300), Plain(300, 300);
    DrawSurfacePicture(Turned, S.Grid, S.Box, ResolveSurfaceStyle(Far, true, ""));
    DrawSurfacePicture(Plain, S.Grid, S.Box, ResolveSurfaceStyle(Near, true, ""));
    // Without this check two empty pictures would pass as equal.
    EXPECT_FALSE(Plain.Calls.empty());
    EXPECT_EQ(Turned.Calls, Plain.Calls);
}

// The comparisons are strict, so boxes that only share an edge do not overlap: one ending at 10
// and one starting at 10 are apart.
bool Overlap(const kernel::TRect& A, const kernel::TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Rebuilds the box of a recorded text with the placer the picture's labels are measured by here,
// from its position, anchor and size. The cast is there because the placer takes a canvas that is
// not const.
kernel::TRect BoxOf(const TRecordingCanvas& Canvas, const testsupport::TCanvasText& T) {
    return TLabelPlacer(const_cast<TRecordingCanvas&>(Canvas))
        .Box(T.X, T.Y, T.Text, T.Anchor, T.Size);
}

TEST(Picture, LabelsNeverOverlapNorLeaveThePictureFromAnyCamera) {
    const TFittedSurface S = Sampled(Ripple, 31, 31, -2, 2, -2, 2);
    const TFittedSurface Long = Sampled(Ripple, 31, 5, 0, 10, 0, 1);
    struct TCase {
        const TFittedSurface* Surface;
        int Width, Height;
        std::optional<TCamera> View;
    } Cases[] = {
        {&S, 400, 400, {}},
        {&S, 120, 90, {}},
        {&Long, 1123, 794, {}},
        {&S, 400, 400, TCamera{45, 30, 15}},
        {&S, 500, 300, TCamera{200, -60, 9}},
        {&S, 400, 400, TCamera{0, 90, 15}},
        {&Long, 64, 64, TCamera{45, 30, 3}},
        // Seen edge on, the x and y axes fall on one line and their numbers compete.
        {&S, 480, 480, TCamera{30, 0, 15}},
        {&Long, 480, 480, {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Width) + "x" + std::to_string(Case.Height));
        TSurfaceStyle Style = ResolveSurfaceStyle({}, true, "z = 100 + sin(3*x)*cos(2*y)");
        Style.ColourByHeight = true;
        // Set after the style is resolved, for two reasons: an empty view brings back the four
        // views in place of the default camera, and the camera at distance 3 would be refused by
        // the check for a distance of at least 6.
        Style.View = Case.View;
        TRecordingCanvas Canvas(Case.Width, Case.Height);
        DrawSurfacePicture(Canvas, Case.Surface->Grid, Case.Surface->Box, Style);
        std::vector<kernel::TRect> Boxes;
        // Each label is compared with the ones before it, which covers every pair once.
        for (const auto& T : Canvas.Texts) {
            const kernel::TRect R = BoxOf(Canvas, T);
            EXPECT_GE(R.Left, 0) << T.Text;
            EXPECT_GE(R.Top, 0) << T.Text;
            EXPECT_LE(R.Right, Case.Width) << T.Text;
            EXPECT_LE(R.Bottom, Case.Height) << T.Text;
            // Apart by about a space, so that two numbers never read as one.
            const int Gap = TLabelPlacer::Gap(T.Size);
            // Only the later box grows, so the gap is asked for once between two labels. With a
            // gap of 4, a box ending at 50 grows to 54: a neighbour starting at 54 passes and one
            // at 53 fails.
            const kernel::TRect Grown{R.Left - Gap, R.Top - Gap, R.Right + Gap, R.Bottom + Gap};
            for (const kernel::TRect& Other : Boxes)
                EXPECT_FALSE(Overlap(Grown, Other)) << T.Text;
            Boxes.push_back(R);
        }
    }
}

// The values of an axis as it may be labelled: its usual ticks, or the fewer ones of a short
// axis, in full or less their common part.
std::set<std::string> ValuesOf(double Low, double High) {
    // Joins the labels of four choices, at least 4 or at least 3 ticks in each of two forms,
    // because the test cannot tell which one the picture settled on.
    std::set<std::string> Values;
    for (const int Fewest : {4, 3})
        for (const TTickForm Form : {TTickForm::Auto, TTickForm::Shared})
            for (const std::string& Text : TickTexts(NiceTicks(Low, High, Fewest), Form).Values)
                Values.insert(Text);
    return Values;
}

TEST(Picture, EveryAxisKeepsAtLeastThreeValuesInItsOneView) {
    // Offset stays between 100.5 and 101, so its z labels are long for a short range. The map case
    // below does the same to x and y with coordinates in the hundred thousands and millions.
    const auto Offset = [](double X, double Y) { return 100.5 + 0.5 * std::exp(-X * X - Y * Y); };
    const auto Wave = [](double X, double Y) { return std::sin(X) * std::cos(Y); };
    const TFittedSurface Raised = Sampled(Offset, 41, 41, -2, 2, -2, 2);
    const TFittedSurface Long = Sampled(Wave, 41, 41, 0, 10, 20, 21);
    const TFittedSurface Map = Sampled(Wave, 11, 21, 500000, 500100, 4100000, 4100200);
    struct TCase {
        const char* Name;
        const TFittedSurface* Surface;
        bool Colour;
        int Size;
        std::size_t Short = 3; // the values of y, the short side of a 10:1 range
    } Cases[] = {
        {"offset, coloured", &Raised, true, 400},
        {"offset", &Raised, false, 600},
        // Too short for three values each at its tick: two, the ends.
        {"10:1", &Long, false, 400, 2},
        {"10:1, coloured", &Long, true, 600, 2},
        {"map", &Map, true, 600},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSurfaceStyle Style = ResolveSurfaceStyle({}, true, "z = f");
        Style.ColourByHeight = Case.Colour;
        TRecordingCanvas Canvas(Case.Size, Case.Size);
        DrawSurfacePicture(Canvas, Case.Surface->Grid, Case.Surface->Box, Style);
        const TSurfaceBox& B = Case.Surface->Box;
        // The labels to look for come from the data range of each side of the box, in the order x,
        // y, z that the index a follows below.
        const std::array<std::set<std::string>, 3> Values{ValuesOf(B.X.Data0, B.X.Data1),
                                                          ValuesOf(B.Y.Data0, B.Y.Data1),
                                                          ValuesOf(B.Z.Data0, B.Z.Data1)};
        // The views' values only: the colour bar's stand left-anchored at the right.
        std::array<std::set<std::string>, 3> Shown;
        // A text counts for every axis that could carry it, so one "0" may serve two axes. The
        // sets drop repeats, so three means three different values. In a coloured picture 400
        // wide, texts from x = 300 on are left out, or the bar's heights would pass for values of
        // z.
        for (const auto& T : Canvas.Texts)
            if (!Case.Colour || T.X < Case.Size * 3 / 4)
                for (std::size_t a = 0; a < 3; ++a)
                    if (Values[a].count(T.Text)) Shown[a].insert(T.Text);
        for (std::size_t a = 0; a < 3; ++a)
            EXPECT_GE(Shown[a].size(), a == 1 ? Case.Short : 3u) << "axis " << a;
    }
}

TEST(Picture, TextOnAPrintersPageKeepsItsSizeOnAScreen) {
    const TFittedSurface S = Sampled(Ripple, 21, 21, -2, 2, -2, 2);
    const TSurfaceStyle Style = ResolveSurfaceStyle({}, true, "z = f");
    // The page is the screen's picture 6.25 times as large each way: 1000 * 6.25 = 6250 and 800 *
    // 6.25 = 5000.
    TRecordingCanvas Screen(1000, 800), Page(6250, 5000);
    Page.Scale = 6.25; // 600 pixels an inch
    DrawSurfacePicture(Screen, S.Grid, S.Box, Style);
    DrawSurfacePicture(Page, S.Grid, S.Box, Style);
    ASSERT_FALSE(Screen.Texts.empty());
    ASSERT_FALSE(Page.Texts.empty());
    // The title: as large a part of the page as of the screen's picture.
    const auto Title = [](const TRecordingCanvas& C) {
        return std::find_if(C.Texts.begin(), C.Texts.end(),
                            [](const auto& T) { return T.Text == "z = f"; });
    };
    // Both titles must be found before their sizes are read, since the end of the list cannot be
    // dereferenced.
    ASSERT_NE(Title(Page), Page.Texts.end());
    ASSERT_NE(Title(Screen), Screen.Texts.end());
    // The allowance is one unit of screen size carried over to the page, for sizes rounded to
    // whole numbers. A title of size 16 on the screen could be 93.75 to 106.25 on the page.
    EXPECT_NEAR(Title(Page)->Size, Title(Screen)->Size * 6.25, 6.25);
}

TEST(Picture, ALongTitleIsShortenedToTheMostThatFitsMeasuredAFewTimes) {
    // A canvas that counts what it measures.
    struct TCounting : TRecordingCanvas {
        using TRecordingCanvas::TRecordingCanvas;
        // Counts texts of more than 100 bytes and leaves the measuring to the base class, so the
        // layout is the same as on an uncounted canvas. The counter is mutable because measuring
        // is const.
        kernel::TTextSize TextExtent(std::string_view Text, int Size) const override {
            if (Text.size() > 100) ++Long;
            return TRecordingCanvas::TextExtent(Text, Size);
        }
        mutable int Long = 0;
    };
    const TFittedSurface S = Sampled(Ripple, 5, 5, -2, 2, -2, 2);
    // Both titles take 1000 bytes, but the second holds 500 characters of two bytes each, so a cut
    // at an arbitrary byte could split one.
    for (const std::string& Title : {std::string(1000, 'a'), [] {
                                         std::string Accents;
                                         for (int k = 0; k < 500; ++k)
                                             Accents += "\xc3\xa9";
                                         return Accents;
                                     }()}) {
        const TSurfaceStyle Style = ResolveSurfaceStyle({}, true, Title);
        TCounting Canvas(400, 300);
        DrawSurfacePicture(Canvas, S.Grid, S.Box, Style);
        const auto Written =
            std::find_if(Canvas.Texts.begin(), Canvas.Texts.end(),
                         [](const auto& T) { return T.Text.ends_with("\xe2\x80\xa6"); });
        ASSERT_NE(Written, Canvas.Texts.end());
        // Removes the three bytes of the ending searched for above. The rest must be a beginning
        // of the title, and its last byte must not have both top bits set: such a byte opens a
        // character of several bytes, whose remainder would be cut off.
        const std::string Kept = Written->Text.substr(0, Written->Text.size() - 3);
        ASSERT_FALSE(Kept.empty());
        EXPECT_TRUE(Title.starts_with(Kept));
        // Whole characters, inside the picture, filling most of its width.
        EXPECT_NE(static_cast<unsigned char>(Kept.back()) & 0xc0, 0xc0);
        const int Width = Canvas.TextExtent(Written->Text, Written->Size).Width;
        EXPECT_LE(Width, 400);
        EXPECT_GT(Width, 300);
        // A thousand characters once each would take hundreds of measures of long texts.
        EXPECT_LT(Canvas.Long, 40);
    }
}

TEST(Picture, ShowsTheTitleTheDataValuesAndTheNamesOfTheAxes) {
    const TFittedSurface S = Sampled(Ripple, 41, 41, 0, 10, 0, 5);
    TSurfaceStyle Style = ResolveSurfaceStyle({}, true, "z = 100 + sin(3*x)*cos(2*y)");
    Style.ColourByHeight = true;
    // With the surface unfilled, the filled rectangles gathered below come from the colour bar and
    // the backgrounds of the labels, and the lines from the mesh and the axes.
    Style.Fill = false;
    TRecordingCanvas Canvas(1000, 1000);
    DrawSurfacePicture(Canvas, S.Grid, S.Box, Style);
    ASSERT_FALSE(Canvas.Texts.empty());
    // A multiset keeps repeats, which lets the title be held to exactly one while a value such as
    // 0 may stand on several axes.
    std::multiset<std::string> Texts;
    for (const auto& T : Canvas.Texts)
        Texts.insert(T.Text);
    // The title once, at the top, in the middle.
    EXPECT_EQ(Texts.count("z = 100 + sin(3*x)*cos(2*y)"), 1u);
    const auto Title = std::find_if(Canvas.Texts.begin(), Canvas.Texts.end(),
                                    [](const auto& T) { return T.Text.starts_with("z = "); });
    // The recorded x is 500, the middle of the 1000 pixels, and not the left end of the text.
    EXPECT_EQ(Title->X, 500);
    EXPECT_LT(Title->Y, 20);
    // x from 0 to 10 and y from 0 to 5 in their own units; heights about 99 to 101, on the
    // axes and on the colour bar.
    for (const char* Value :
         {"0", "2", "4", "6", "8", "10", "3", "99.0", "99.5", "100.0", "101.0", "x", "y", "z"})
        EXPECT_GE(Texts.count(Value), 1u) << Value;
    // The colour bar: the whole map, to the right of every view.
    std::set<kernel::TColor> Fills;
    for (const auto& C : Canvas.Calls)
        if (C.Kind == testsupport::TCanvasCall::TKind::FillRect) Fills.insert(C.Color);
    // White behind the labels.
    EXPECT_EQ(Fills.erase(kernel::clWhite), 1u);
    // White was taken out just above, so what remains must be one fill for each colour of the map:
    // none missing, none foreign.
    EXPECT_EQ(int(Fills.size()), ColourSteps);
    // The mesh in colours of the map only; black for the axes.
    std::set<kernel::TColor> Map;
    // One sample for each colour, from position 0 to position 1 inclusive, hence the division by
    // ColourSteps - 1.
    for (int n = 0; n < ColourSteps; ++n)
        Map.insert(ColourAt(double(n) / (ColourSteps - 1)));
    for (const auto& L : Canvas.Lines)
        EXPECT_TRUE(Map.count(L.Color) || L.Color == kernel::clBlack) << L;
}

// Count is a ceiling, not a target. Between 0 and 8 a step of 1 gives 7 levels, so asking for 7
// gets them all, while asking for 5 needs the step 2 and gets 2, 4 and 6. The ends are never
// levels. A flat range, an infinite one and a count of zero give none.
TEST(Contours, LevelsAreNiceStepsStrictlyInsideTheRange) {
    const struct {
        double Low, High;
        int Count;
        std::vector<double> Levels;
    } Cases[] = {
        {0, 8, 5, {2, 4, 6}},
        {0, 8, 7, {1, 2, 3, 4, 5, 6, 7}},
        {0, 1, 4, {0.2, 0.4, 0.6, 0.8}},
        {-1, 1, 1, {0}},
        {99.2, 100.9, 3, {99.5, 100, 100.5}},
        {1, 1, 5, {}},
        {0, std::numeric_limits<double>::infinity(), 5, {}},
        {0, 1, 0, {}},
    };
    for (const auto& C : Cases) {
        const std::vector<double> Levels = ContourLevels(C.Low, C.High, C.Count);
        // The sizes must agree before the levels are compared one by one.
        ASSERT_EQ(Levels.size(), C.Levels.size()) << C.Low << ".." << C.High;
        for (std::size_t k = 0; k < Levels.size(); ++k)
            EXPECT_NEAR(Levels[k], C.Levels[k], 1e-9);
    }
}

// Spans of subnormal heights, and spans so far from 0 that a step of one level is lost to
// rounding, once looped for ever.
TEST(Contours, LevelsOfAnySpanEndAtMostCountRisingStrictlyInside) {
    const double Tiny = std::numeric_limits<double>::denorm_min();
    // Near 1e17 neighbouring doubles are 16 apart, so between 1e17 and 1e17 + 64 there are just
    // three, however many levels are asked for. Adding a smaller step there changes nothing, and a
    // loop that waits for the sum to pass the end never finishes.
    const struct {
        double Low, High;
        int Count;
    } Cases[] = {
        {0, 4 * Tiny, 1},          {0, 4 * Tiny, 5},
        {-2 * Tiny, 2 * Tiny, 50}, {0, 1e-310, 5},
        {-1e-320, 3e-321, 50},     {1e17, 1e17 + 64, 50},
        {-1e17 - 64, -1e17, 50},   {1e300, 1.0001e300, 7},
        {-1e308, 1e308, 50},       {1.0, std::nextafter(1.0, 2.0), 5},
    };
    for (const auto& C : Cases) {
        std::ostringstream Trace;
        Trace << C.Low << " .. " << C.High << ", " << C.Count;
        SCOPED_TRACE(Trace.str());
        const std::vector<double> Levels = ContourLevels(C.Low, C.High, C.Count);
        EXPECT_LE(int(Levels.size()), C.Count);
        for (std::size_t k = 0; k < Levels.size(); ++k) {
            EXPECT_GT(Levels[k], C.Low);
            EXPECT_LT(Levels[k], C.High);
            // Strictly greater, so two levels that round to the same double fail here.
            if (k > 0) {
                EXPECT_GT(Levels[k], Levels[k - 1]);
            }
        }
    }
    // Heights across the whole of the doubles have their levels too.
    EXPECT_EQ(ContourLevels(-1e308, 1e308, 3), (std::vector<double>{-5e307, 0, 5e307}));
    // Subnormal heights have levels at their own nice steps.
    EXPECT_EQ(ContourLevels(0, 10 * Tiny, 4),
              (std::vector<double>{2 * Tiny, 4 * Tiny, 6 * Tiny, 8 * Tiny}));
}

TEST(Contours, LevelsEndOnSubnormalSpansAndOnSpansFarFromZero) {
    // A span whose power of ten underflows, and spans where a step's count no longer adds one:
    // each once hung. Levels stay strictly inside, rising, no more than asked.
    constexpr double Tiny = std::numeric_limits<double>::denorm_min();
    // Least guards against ending the loop by giving up. At 1e15 doubles lie 0.125 apart, and a
    // step of 0.2 still yields four levels inside a span of 1. From 4503599627370496, which is 2
    // to the power 52, they lie a whole 1 apart, so nothing fits between the two ends.
    const struct {
        double Low, High;
        int Count;
        std::size_t Least; // levels there must be at least
    } Cases[] = {
        {0, 2 * Tiny, 1, 1},
        {0, 5e-324 * 4, 5, 3},
        {-1e-323, 1e-323, 5, 3},
        {1e-310, 1.00001e-310, 50, 40},
        {1e17, 1e17 + 160, 5, 3},
        {1e17, 1e17 + 16, 5, 0},                         // no double lies between
        {4503599627370496.0, 4503599627370497.0, 50, 0}, // nor here
        {-1e300, std::nextafter(-1e300, 0.0), 50, 0},
        {1e15, 1e15 + 1, 50, 4},
    };
    for (const auto& C : Cases) {
        const std::vector<double> Levels = ContourLevels(C.Low, C.High, C.Count);
        EXPECT_GE(Levels.size(), C.Least) << C.Low << ".." << C.High;
        EXPECT_LE(Levels.size(), std::size_t(C.Count)) << C.Low << ".." << C.High;
        for (std::size_t k = 0; k < Levels.size(); ++k) {
            EXPECT_GT(Levels[k], C.Low);
            EXPECT_LT(Levels[k], C.High);
            if (k > 0) {
                EXPECT_GT(Levels[k], Levels[k - 1]);
            }
        }
    }
}

TEST(Contours, MarchingSquaresCrossEachCellWhereItsEdgesCrossTheLevelAndSkipGaps) {
    // Heights i + j on 3 x 3 points: level 1.5 crosses the cells along the diagonal.
    THeightGrid Grid{3, 3, 0.0, 2.0, 0.0, 2.0, {0, 1, 2, 1, 2, 3, 2, 3, 4}};
    const std::vector<double> Levels{1.5};
    std::vector<TContourPiece> Pieces;
    // Calls the function for each of the 2 x 2 cells, which hands its pieces to the callback one
    // at a time. Three cells have heights on both sides of 1.5, such as 0, 1, 1, 2 in cell (0, 0).
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            CellContours(Grid, i, j, Levels, [&](const TContourPiece& P) { Pieces.push_back(P); });
    // Every cell but (1, 1), whose heights are 2 to 4.
    ASSERT_EQ(Pieces.size(), 3u);
    // The surface is z = x + y, so both ends of a piece on level 1.5 must add up to 1.5. In cell
    // (0, 0) the line runs between (1, 0.5) and (0.5, 1), halfway along the edges from height 1 to
    // height 2.
    for (const TContourPiece& P : Pieces) {
        EXPECT_NEAR(P.X0 + P.Y0, 1.5, 1e-12);
        EXPECT_NEAR(P.X1 + P.Y1, 1.5, 1e-12);
    }
    // A saddle splits in two; a gap at a corner leaves its cell without a line.
    THeightGrid Saddle{2, 2, 0.0, 1.0, 0.0, 1.0, {1, 0, 0, 1}};
    // The two high corners face each other across the cell, so level 0.5 crosses all four edges,
    // and four crossings make two pieces.
    const std::vector<double> Half{0.5};
    int Count = 0;
    CellContours(Saddle, 0, 0, Half, [&](const TContourPiece&) { ++Count; });
    EXPECT_EQ(Count, 2);
    // One unknown corner is enough to drop the whole cell, although two of its edges still have
    // both heights. The count is reset first, as it holds the two pieces from before.
    Saddle.Z[0] = std::numeric_limits<double>::quiet_NaN();
    Count = 0;
    CellContours(Saddle, 0, 0, Half, [&](const TContourPiece&) { ++Count; });
    EXPECT_EQ(Count, 0);
}

// The two surfaces differ by a constant 100. Equal calls show that fitting the heights takes the
// offset out, and that the rounding it adds to each height does not reach the canvas.
TEST(Picture, TheMeshOfAnOffsetSurfaceIsTheMeshOfTheSurface) {
    const TFittedSurface Raised = Sampled(Ripple, 41, 41, -2, 2, -2, 2);
    const TFittedSurface Plain = Sampled(
        [](double X, double Y) { return std::sin(3 * X) * std::cos(2 * Y); }, 41, 41, -2, 2, -2, 2);
    TRecordingCanvas A(400, 400), B(400, 400);
    DrawSurface(A, Raised.Grid);
    DrawSurface(B, Plain.Grid);
    EXPECT_EQ(A.Calls, B.Calls);
}

} // namespace
