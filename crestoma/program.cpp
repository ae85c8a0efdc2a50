#include "crestoma/program.h"

#include "scenes/surface.h"

#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace crestoma {

namespace {

// One line of text, whatever the user typed: control characters become spaces.
std::string OneLine(std::string Text) {
    for (char& C : Text)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f) C = ' ';
    return Text;
}

} // namespace

scenes::TSurfaceSource ChooseSurface(const cli::TCommand& Command) {
    const auto Function = Command.Value("function");
    const auto Data = Command.Value("data");
    const auto Range = Command.Value("range");
    const auto Grid = Command.Value("grid");
    if (Function && Data) throw cli::EUsage("--function and --data cannot be given together");
    if (Grid && !Function) throw cli::EUsage("--grid goes with --function");
    if (Range && !Function && !Data) throw cli::EUsage("--range goes with --function or --data");
    // Standard input can be read once, by one process: the launcher for the export, the
    // window program for the printed page.
    if (Data && *Data == "-" && Command.Export && Command.PrintTo)
        throw cli::EUsage("--data - reads standard input once: give --export or --print-to, "
                          "not both");
    if (!Function && !Data) return {};
    try {
        std::optional<scenes::TRange> Area;
        if (Range) Area = scenes::ParseRange(*Range);
        if (Function) {
            const scenes::TGridSize Size =
                Grid ? scenes::ParseGridSize(*Grid) : scenes::TGridSize{};
            return scenes::TSurfaceSource(scenes::TFormula(*Function), Size,
                                          Area.value_or(scenes::TRange{}));
        }
        const std::string Name =
            *Data == "-" ? std::string("standard input") : Data->substr(Data->rfind('/') + 1);
        scenes::THeightTable Table = scenes::ReadTableFile(*Data, Area);
        return scenes::TSurfaceSource(std::move(Table.Grid), Name, std::move(Table.Names));
    } catch (const scenes::TInputError& Error) {
        throw cli::EUsage(Error.what());
    }
}

std::string SurfaceTitle(const scenes::TSurfaceSource& Source) {
    if (Source.BuiltIn()) return "3D Surface";
    return OneLine(Source.Title());
}

std::string PictureTitle(const scenes::TSurfaceSource& Source, const scenes::TSurfaceStyle& Style) {
    return Style.Title.empty() ? SurfaceTitle(Source) : OneLine(Style.Title);
}

namespace {

// A switch and its opposite: on, off or not given; both is a conflict.
std::optional<bool> Switch(const cli::TCommand& Command, const std::string& Name) {
    const bool On = Command.Value(Name).has_value();
    const bool Off = Command.Value("no-" + Name).has_value();
    if (On && Off)
        throw cli::EUsage("--" + Name + " and --no-" + Name + " cannot be given together");
    if (On) return true;
    if (Off) return false;
    return std::nullopt;
}

} // namespace

scenes::TSurfaceRequest StyleRequest(const cli::TCommand& Command) {
    scenes::TSurfaceRequest Request;
    try {
        Request.Hidden = Switch(Command, "hidden");
        Request.Axes = Switch(Command, "axes");
        if (const auto Colour = Command.Value("colour")) {
            scenes::CheckColouring(*Colour);
            Request.ColourByHeight = true;
        }
        Request.Title = Command.Value("title");
        if (const auto View = Command.Value("view")) Request.View = scenes::ParseView(*View);
        // The title's length is checked here, before any input is read.
        scenes::ResolveSurfaceStyle(Request, true, "");
    } catch (const scenes::TStyleError& Error) {
        throw cli::EUsage(Error.what());
    }
    return Request;
}

scenes::TSurfaceStyle ChooseStyle(const cli::TCommand& Command,
                                  const scenes::TSurfaceSource& Source) {
    try {
        scenes::TSurfaceStyle Style =
            scenes::ResolveSurfaceStyle(StyleRequest(Command), !Source.BuiltIn(), Source.Title());
        // A file's header names its axes.
        const auto& Names = Source.AxisNames();
        for (auto [Name, Into] :
             {std::pair{&Names[0], &Style.Names.X}, std::pair{&Names[1], &Style.Names.Y},
              std::pair{&Names[2], &Style.Names.Z}})
            if (!Name->empty()) *Into = *Name;
        return Style;
    } catch (const scenes::TStyleError& Error) {
        throw cli::EUsage(Error.what());
    }
}

void DrawPicture(kernel::TFigureCanvas& Canvas, const scenes::TSurfaceSource& Source,
                 const scenes::TSurfaceStyle& Style, const scenes::TSurfaceHooks& Hooks) {
    if (Style.Plain() && !Style.View) return Source.Draw(Canvas, Hooks);
    Source.Draw(Canvas, Style, Hooks);
}

cli::TProgram Program(const scenes::TSurfaceSource& Source, const scenes::TSurfaceStyle& Style) {
    cli::TProgram P;
    P.Name = "crestoma";
    P.Title = "CRESTOMA";
    P.Description = "CRESTOMA, the surface viewer: four perspective views of a surface "
                    "z = f(x, y)\nas a wire mesh; by default z = xy(x^2 - y^2)/(x^2 + y^2).";
    P.DocumentName = PictureTitle(Source, Style);
    P.Width = 400;
    P.Height = 400;
    // A surface that shows itself bad only when drawn (no finite height) is refused as bad
    // input: exit code 2.
    P.DrawPicture = [Source, Style](kernel::TFigureCanvas& Canvas) {
        try {
            DrawPicture(Canvas, Source, Style);
        } catch (const scenes::TInputError& Error) {
            throw cli::EUsage(Error.what());
        }
    };
    P.Options = {
        {"function", "EXPR", "Draws z = EXPR, a formula in x and y such as\n'sin(x) * cos(y)'."},
        {"range", "X0:X1,Y0:Y1", "The x and y range of the surface (default -2:2,-2:2)."},
        {"grid", "N|NxM",
         "Points the formula is computed at along x and y,\n2 to 4000 a side "
         "(default 41)."},
        {"data", "FILE|-",
         "Draws the heights in FILE (- for standard input):\na matrix, one row "
         "of numbers a line, rows along y;\nor x y z columns, one point a line, "
         "on a grid."},
        {"hidden", "",
         "Hides the parts of the mesh behind the surface (the\ndefault for --function and "
         "--data)."},
        {"no-hidden", "", "Shows every wire."},
        {"axes", "",
         "Draws axes with ticks, values and names (the default\nfor --function and --data)."},
        {"no-axes", "", "Draws no axes."},
        {"colour", "height", "Colours the mesh by height, with a colour bar beside\nthe views."},
        {"title", "TEXT",
         "The title at the top of the picture (default \"z = \"\nand the formula, or the "
         "file's name)."},
        {"view", "AZ,EL[,DIST]",
         "One perspective view that fills the picture: azimuth\nand elevation in degrees "
         "(-90 to 90), distance (default\n15)."},
    };
    P.Operand = "data";
    P.MoreKeys = "  Ctrl+Shift+H           Hidden lines on or off; the picture is drawn again.\n"
                 "  Ctrl+Shift+A           Axes on or off.\n"
                 "  Ctrl+Shift+C           Colour by height on or off.\n";
    P.TakeOptions = [](const cli::TCommand& Command, cli::TProgram& Taken) {
        // The style's values are checked first: a bad one reads no input.
        StyleRequest(Command);
        const scenes::TSurfaceSource Source = ChooseSurface(Command);
        Taken = Program(Source, ChooseStyle(Command, Source));
    };
    return P;
}

} // namespace crestoma
