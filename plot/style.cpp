#include "input/text.h"
#include "plot/internal.h"
#include "scenes/threads.h"
#include "wireplot/output/picture_file.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

namespace wireplot::plot {

namespace {

// The public maps are the scenes' own, in the same order.
static_assert(int(TColourMap::Viridis) == int(scenes::TColourMap::Viridis) &&
              int(TColourMap::Grey) == int(scenes::TColourMap::Grey) &&
              int(TColourMap::Diverging) == int(scenes::TColourMap::Diverging));

// More threads than this share the same few views and rows to no gain.
constexpr int MaxThreads = 256;

// What Style asks of the scenes, its values checked in the command line's order.
scenes::TSurfaceRequest Request(const TStyle& Style) {
    // Options left unset keep the request's own defaults. The checks throw, so the first bad value
    // met is the one reported: moving a block changes the message for a style with two mistakes.
    scenes::TSurfaceRequest R;
    R.Hidden = Style.Hidden;
    R.Axes = Style.Axes;
    // An unset colour leaves the default alone, whereas any set colour other than Height stores
    // false.
    if (Style.Colour) R.ColourByHeight = *Style.Colour == TColour::Height;
    R.Title = Style.Title;
    if (Style.View) {
        R.View = scenes::TCamera{Style.View->Azimuth, Style.View->Elevation, Style.View->Distance};
        scenes::CheckView(*R.View);
    }
    if (Style.Layout)
        R.Layout = *Style.Layout == TLayout::One ? scenes::TPictureLayout::One
                                                 : scenes::TPictureLayout::Four;
    R.XLabel = Style.XLabel;
    R.YLabel = Style.YLabel;
    R.ZLabel = Style.ZLabel;
    R.Fill = Style.Fill;
    R.Lit = Style.Lit;
    if (Style.Light) {
        R.Light = scenes::TLight{Style.Light->Azimuth, Style.Light->Elevation};
        scenes::CheckLight(*R.Light);
    }
    if (Style.Lines) {
        switch (*Style.Lines) {
        case TLines::Auto:
            R.Lines = scenes::TLines::Auto;
            break;
        case TLines::All:
            R.Lines = scenes::TLines::All;
            break;
        case TLines::None:
            R.Lines = scenes::TLines::None;
            break;
        }
    }
    if (Style.Contours) {
        scenes::CheckContours(*Style.Contours);
        R.Contours = Style.Contours;
    }
    if (Style.ContourValues) R.ContourValues = *Style.ContourValues;
    // Converts by number, so a new map must take the same place in both enums. The asserts above
    // compare just the maps they name and need extending with it.
    if (Style.ColourMap) R.ColourMap = scenes::TColourMap(*Style.ColourMap);
    if (Style.ColourLimits)
        R.ColourLimits = scenes::TColourLimits{Style.ColourLimits->Lo, Style.ColourLimits->Hi};
    R.ColourCentre = Style.ColourCentre;
    R.ColourLabel = Style.ColourLabel;
    R.Antialias = Style.Antialias;
    if (Style.Aspect) {
        const TAspect& A = *Style.Aspect;
        using TKind = scenes::TAspect::TKind;
        // The three numbers are copied whatever the kind, and a kind that is neither Ratio nor
        // Data becomes Fitted. ParseAspect makes the reverse mapping, so the two must change
        // together.
        R.Aspect = scenes::TAspect{A.Kind == TAspectKind::Ratio  ? TKind::Given
                                   : A.Kind == TAspectKind::Data ? TKind::Data
                                                                 : TKind::Fitted,
                                   A.X, A.Y, A.Z};
        scenes::CheckAspect(*R.Aspect);
    }
    if (Style.ZScale) {
        scenes::CheckZScale(*Style.ZScale);
        R.ZScale = Style.ZScale;
    }
    if (Style.Background) {
        // 0xRRGGBB as the canvas's colour, red in the low byte.
        const std::uint32_t C = Style.Background->Rgb;
        // Swaps the outer bytes and keeps the middle one: 0x112233 gives 0x11, 0x2200 and
        // 0x330000, joined as 0x332211. Bits above the low 24 are dropped.
        R.Background = scenes::TBackground{Style.Background->None,
                                           (C >> 16 & 0xFF) | (C & 0xFF00) | (C & 0xFF) << 16};
    }
    // A size the style gives wins. Without one, a picture in print units gets the default size in
    // points, and any other keeps FontPoints as the request made it.
    if (Style.FontSize)
        R.FontPoints = Style.FontSize;
    else if (PrintUnits(Style))
        R.FontPoints = DefaultFontSize;
    return R;
}

} // namespace

TView ParseView(std::string_view Text) {
    return Translated([&] {
        const scenes::TCamera View = scenes::ParseView(Text);
        return TView{View.Azimuth, View.Elevation, View.Distance};
    });
}

TLight ParseLight(std::string_view Text) {
    return Translated([&] {
        const scenes::TLight Light = scenes::ParseLight(Text);
        return TLight{Light.Azimuth, Light.Elevation};
    });
}

int ParseContours(std::string_view Text) {
    return Translated([&] { return scenes::ParseContours(Text); });
}

std::vector<double> ParseContourValues(std::string_view Text) {
    return Translated([&] { return scenes::ParseContourValues(Text); });
}

TColourMap ParseColourMap(std::string_view Text) {
    // The reverse of the cast in Request, resting on the same matching order of the two enums.
    return Translated([&] { return TColourMap(scenes::ParseColourMap(Text)); });
}

TColourLimits ParseColourLimits(std::string_view Text) {
    return Translated([&] {
        const scenes::TColourLimits Limits = scenes::ParseColourLimits(Text);
        return TColourLimits{Limits.Lo, Limits.Hi};
    });
}

double ParseColourCentre(std::string_view Text) {
    return Translated([&] { return scenes::ParseColourCentre(Text); });
}

TAspect ParseAspect(std::string_view Text) {
    return Translated([&] {
        const scenes::TAspect A = scenes::ParseAspect(Text);
        using TKind = scenes::TAspect::TKind;
        return TAspect{A.Kind == TKind::Given  ? TAspectKind::Ratio
                       : A.Kind == TKind::Data ? TAspectKind::Data
                                               : TAspectKind::Auto,
                       A.X, A.Y, A.Z};
    });
}

double ParseZScale(std::string_view Text) {
    return Translated([&] { return scenes::ParseZScale(Text); });
}

TBackground ParseBackground(std::string_view Text) {
    return Translated([&] {
        const scenes::TBackground B = scenes::ParseBackground(Text);
        const kernel::TRgb C = kernel::RgbOf(B.Colour);
        // Packs red into the high byte, undoing the swap in Request: red 0x11, green 0x22 and blue
        // 0x33 give 0x112233, which Request turns back into the canvas's 0x332211.
        return TBackground{B.None, std::uint32_t(C.R) << 16 | std::uint32_t(C.G) << 8 | C.B};
    });
}

// The resolved style is thrown away; only an exception matters. No surface is at hand, so names
// from a file's header are not covered here and can still be refused in ResolveStyle.
void CheckStyle(const TStyle& Style) {
    Translated([&] {
        // The title's length is checked as for a user's surface, whose title it may be.
        scenes::ResolveSurfaceStyle(Request(Style), true, "");
    });
    CheckOutput(Style);
}

void CheckOutput(const TStyle& Style) {
    try {
        // The two empty fields are the document name and creator, which are not known yet at this
        // point.
        output::TPictureInfo Info{Style.Width, Style.Height, {}, {}};
        Info.Dpi = Style.Dpi.value_or(output::DefaultDpi);
        Info.PrintUnits = PrintUnits(Style);
        Info.LineWidth = Style.LineWidth.value_or(output::DefaultLineWidth);
        output::CheckPictureSize(Info);
    } catch (const std::invalid_argument& Error) {
        // Bad sizes leave as EInput, the same type the thread check below throws, so a caller has
        // one type to catch for both.
        throw EInput(Error.what());
    }
    // As the command line's --threads, 0 leaving the library's setting as it is.
    if (Style.Threads < 0 || Style.Threads > MaxThreads)
        throw EInput("threads must be a number from 1 to " + std::to_string(MaxThreads) +
                     " (or 0: the library's setting), not " + std::to_string(Style.Threads));
}

void SetThreads(int Count) {
    // Only the upper end is capped: 300 becomes 256, while 0 passes through unchanged. Draw avoids
    // that by not calling this for 0.
    scenes::SetThreads(std::min(Count, MaxThreads));
}

scenes::TSurfaceStyle ResolveStyle(const TStyle& Style, const plot::TSurfaceSource& Source) {
    return Translated([&] {
        scenes::TSurfaceStyle Resolved =
            scenes::ResolveSurfaceStyle(Request(Style), !Source.BuiltIn(), Source.Title());
        // A file's header names its axes, unless the style names them.
        const auto& Names = Source.AxisNames();
        // The tuples hold pointers, so the loop's copies still write into Resolved. Axes go in the
        // order x, y, z, and the first name that is too long is the one reported.
        for (auto [Axis, Name, Given, Into] :
             {std::tuple{"x", &Names[0], &Style.XLabel, &Resolved.Names.X},
              std::tuple{"y", &Names[1], &Style.YLabel, &Resolved.Names.Y},
              std::tuple{"z", &Names[2], &Style.ZLabel, &Resolved.Names.Z}}) {
            // A label from the style was already handled through Request, and an empty header name
            // must not overwrite the name that resolving chose.
            if (Name->empty() || *Given) continue;
            // The same bound as a name the style gives.
            const std::size_t Characters = input::detail::CharactersBefore(*Name, Name->size());
            // Header names never pass through Request, so their length has to be tested here. A
            // name of exactly the maximum length is accepted.
            if (Characters > scenes::MaxAxisNameCharacters)
                throw scenes::TStyleError(std::string(Axis) + " name in the header of " +
                                          input::detail::Shown(Source.Name()) + " has " +
                                          std::to_string(Characters) + " characters; at most " +
                                          std::to_string(scenes::MaxAxisNameCharacters) +
                                          " are allowed");
            *Into = scenes::OneLine(*Name);
        }
        return Resolved;
    });
}

} // namespace wireplot::plot
