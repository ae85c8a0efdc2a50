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

// More threads than this share the same few views and rows to no gain.
constexpr int MaxThreads = 256;

// What Style asks of the scenes, its values checked in the command line's order.
scenes::TSurfaceRequest Request(const TStyle& Style) {
    scenes::TSurfaceRequest R;
    R.Hidden = Style.Hidden;
    R.Axes = Style.Axes;
    if (Style.Colour) R.ColourByHeight = scenes::ParseColouring(*Style.Colour);
    R.Title = Style.Title;
    if (Style.View) {
        R.View = scenes::TCamera{Style.View->Azimuth, Style.View->Elevation, Style.View->Distance};
        scenes::CheckView(*R.View);
    }
    if (Style.Layout) R.Layout = scenes::ParseLayout(*Style.Layout);
    R.XLabel = Style.XLabel;
    R.YLabel = Style.YLabel;
    R.ZLabel = Style.ZLabel;
    R.Fill = Style.Fill;
    R.Lit = Style.Lit;
    if (Style.Light) {
        R.Light = scenes::TLight{Style.Light->Azimuth, Style.Light->Elevation};
        scenes::CheckLight(*R.Light);
    }
    if (Style.Lines) R.Lines = scenes::ParseLines(*Style.Lines);
    if (Style.Contours) {
        scenes::CheckContours(*Style.Contours);
        R.Contours = Style.Contours;
    }
    R.Antialias = Style.Antialias;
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

void CheckStyle(const TStyle& Style) {
    Translated([&] {
        // The title's length is checked as for a user's surface, whose title it may be.
        scenes::ResolveSurfaceStyle(Request(Style), true, "");
    });
    try {
        output::TPictureInfo Info{Style.Width, Style.Height, {}, {}};
        Info.Dpi = Style.Dpi.value_or(output::DefaultDpi);
        Info.PrintUnits = PrintUnits(Style);
        Info.LineWidth = Style.LineWidth.value_or(output::DefaultLineWidth);
        output::CheckPictureSize(Info);
    } catch (const std::invalid_argument& Error) {
        throw EInput(Error.what());
    }
    // As the command line's --threads, 0 leaving the library's setting as it is.
    if (Style.Threads < 0 || Style.Threads > MaxThreads)
        throw EInput("threads must be a number from 1 to " + std::to_string(MaxThreads) +
                     " (or 0: the library's setting), not " + std::to_string(Style.Threads));
}

void SetThreads(int Count) {
    scenes::SetThreads(std::min(Count, MaxThreads));
}

scenes::TSurfaceStyle ResolveStyle(const TStyle& Style, const plot::TSurfaceSource& Source) {
    return Translated([&] {
        scenes::TSurfaceStyle Resolved =
            scenes::ResolveSurfaceStyle(Request(Style), !Source.BuiltIn(), Source.Title());
        // A file's header names its axes, unless the style names them.
        const auto& Names = Source.AxisNames();
        for (auto [Axis, Name, Given, Into] :
             {std::tuple{"x", &Names[0], &Style.XLabel, &Resolved.Names.X},
              std::tuple{"y", &Names[1], &Style.YLabel, &Resolved.Names.Y},
              std::tuple{"z", &Names[2], &Style.ZLabel, &Resolved.Names.Z}}) {
            if (Name->empty() || *Given) continue;
            // The same bound as a name the style gives.
            const std::size_t Characters = input::detail::CharactersBefore(*Name, Name->size());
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
