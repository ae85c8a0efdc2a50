#include "plot/internal.h"
#include "scenes/threads.h"
#include "wireplot/output/picture_file.h"

#include <algorithm>
#include <utility>

namespace plot {

namespace {

// More threads than this share the same few views and rows to no gain.
constexpr int MaxThreads = 256;

// What Style asks of the scenes, its values checked in the command line's order.
scenes::TSurfaceRequest Request(const TStyle& Style) {
    scenes::TSurfaceRequest R;
    R.Hidden = Style.Hidden;
    R.Axes = Style.Axes;
    if (Style.Colour) {
        scenes::CheckColouring(*Style.Colour);
        R.ColourByHeight = true;
    }
    R.Title = Style.Title;
    if (Style.View) {
        R.View = scenes::TCamera{Style.View->Azimuth, Style.View->Elevation, Style.View->Distance};
        scenes::CheckView(*R.View);
    }
    return R;
}

} // namespace

TView ParseView(std::string_view Text) {
    return Translated([&] {
        const scenes::TCamera View = scenes::ParseView(Text);
        return TView{View.Azimuth, View.Elevation, View.Distance};
    });
}

void CheckStyle(const TStyle& Style) {
    Translated([&] {
        // The title's length is checked as for a user's surface, whose title it may be.
        scenes::ResolveSurfaceStyle(Request(Style), true, "");
    });
    try {
        output::CheckPictureSize({Style.Width, Style.Height, {}, {}});
    } catch (const std::invalid_argument& Error) {
        throw EInput(Error.what());
    }
}

void SetThreads(int Count) {
    scenes::SetThreads(std::min(Count, MaxThreads));
}

scenes::TSurfaceStyle ResolveStyle(const TStyle& Style, const scenes::TSurfaceSource& Source) {
    return Translated([&] {
        scenes::TSurfaceStyle Resolved =
            scenes::ResolveSurfaceStyle(Request(Style), !Source.BuiltIn(), Source.Title());
        // A file's header names its axes.
        const auto& Names = Source.AxisNames();
        for (auto [Name, Into] :
             {std::pair{&Names[0], &Resolved.Names.X}, std::pair{&Names[1], &Resolved.Names.Y},
              std::pair{&Names[2], &Resolved.Names.Z}})
            if (!Name->empty()) *Into = *Name;
        return Resolved;
    });
}

} // namespace plot
