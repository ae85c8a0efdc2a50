#include "crestoma/program.h"

#include <optional>
#include <string>

namespace wireplot::crestoma {

plot::TSurface ChooseSurface(const cli::TCommand& Command) {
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
        std::optional<plot::TRange> Area;
        if (Range) Area = plot::ParseRange(*Range);
        if (Function) {
            const plot::TGridSize Size = Grid ? plot::ParseGridSize(*Grid) : plot::TGridSize{};
            return plot::TSurface::Formula(*Function, Area.value_or(plot::TRange{}), Size);
        }
        return plot::TSurface::File(*Data, Area);
    } catch (const plot::EInput& Error) {
        throw cli::EUsage(Error.what());
    }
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

plot::TStyle ChooseStyle(const cli::TCommand& Command) {
    plot::TStyle Style;
    try {
        Style.Hidden = Switch(Command, "hidden");
        Style.Axes = Switch(Command, "axes");
        // In the order the values are given on --help: the colouring, the view, the title.
        Style.Colour = Command.Value("colour");
        plot::CheckStyle(Style);
        Style.Title = Command.Value("title");
        if (const auto View = Command.Value("view")) Style.View = plot::ParseView(*View);
        Style.Layout = Command.Value("layout");
        Style.XLabel = Command.Value("xlabel");
        Style.YLabel = Command.Value("ylabel");
        Style.ZLabel = Command.Value("zlabel");
        Style.Fill = Switch(Command, "fill");
        const auto Light = Command.Value("light");
        const bool Dark = Command.Value("no-light").has_value();
        if (Light && Dark) throw cli::EUsage("--light and --no-light cannot be given together");
        if (Light) Style.Light = plot::ParseLight(*Light);
        if (Light || Dark) Style.Lit = !Dark;
        Style.Lines = Command.Value("lines");
        if (const auto Levels = Command.Value("contours"))
            Style.Contours = plot::ParseContours(*Levels);
        Style.Antialias = Switch(Command, "antialias");
        // Print units, common to both programs, reach the text through the style.
        if (Command.PrintUnits) Style.Dpi = Command.Dpi;
        Style.FontSize = Command.FontSize;
        Style.LineWidth = Command.LineWidth;
        plot::CheckStyle(Style);
    } catch (const plot::EInput& Error) {
        throw cli::EUsage(Error.what());
    }
    return Style;
}

plot::TPicture ChoosePicture(const cli::TCommand& Command) {
    const plot::TStyle Style = ChooseStyle(Command);
    const plot::TSurface Surface = ChooseSurface(Command);
    try {
        // The surface's own title may be too long for one.
        return plot::TPicture(Surface, Style);
    } catch (const plot::EInput& Error) {
        throw cli::EUsage(Error.what());
    }
}

cli::TProgram Program(const plot::TPicture& Picture) {
    cli::TProgram P;
    P.Name = "crestoma";
    P.Title = "CRESTOMA";
    P.Description = "CRESTOMA, the surface viewer: perspective views of a surface "
                    "z = f(x, y)\nas a wire mesh; by default z = xy(x^2 - y^2)/(x^2 + y^2) "
                    "in four views.";
    P.DocumentName = Picture.DocumentName();
    P.FineVectors = Picture.FineVectors();
    P.Width = 400;
    P.Height = 400;
    // A surface that shows itself bad only when drawn (no finite height) is refused as bad
    // input: exit code 2.
    P.DrawPicture = [Picture](kernel::TFigureCanvas& Canvas) {
        try {
            Picture.Draw(Canvas);
        } catch (const plot::EInput& Error) {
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
        {"colour", "height|none",
         "Colours the surface by height, with a colour bar beside\nthe views (the default for "
         "--function and --data), or\neach view in its own colour."},
        {"title", "TEXT",
         "The title at the top of the picture (default \"z = \"\nand the formula, or the "
         "file's name)."},
        {"view", "AZ,EL[,DIST]",
         "The camera of the one view that fills the picture:\nazimuth and elevation in degrees "
         "(-90 to 90), distance\n6 to 100000 (default 30,30,15 for --function and --data)."},
        {"layout", "one|four",
         "One view that fills the picture (the default for\n--function and --data), or the "
         "four views."},
        {"xlabel", "TEXT",
         "The name of the x axis, up to 200 characters\n(default x, or the "
         "file's header)."},
        {"ylabel", "TEXT", "The name of the y axis."},
        {"zlabel", "TEXT", "The name of the z axis."},
        {"fill", "",
         "Fills every cell of the surface, hiding what lies\nbehind it (the default for "
         "--function and --data\nwith hidden lines)."},
        {"no-fill", "", "Draws the mesh alone."},
        {"light", "AZ,EL",
         "Shades the filled surface by a light AZ degrees to the\nright of the viewer (negative: "
         "left), EL degrees up\n(-90 to 90; default -45,45: from the upper left)."},
        {"no-light", "", "Fills without shading."},
        {"lines", "auto|all|none",
         "The lines over a filled surface: enough to follow its\nshape, at least 6 pixels apart "
         "(auto, the default),\nevery one, or none."},
        {"contours", "N",
         "Contour lines at up to N (1 to 50) levels at nice\nvalues, on the surface and on the "
         "floor of its box,\nmarked on the colour bar."},
        {"antialias", "",
         "Smooths the lines and the edges of the filled cells in\na PNG and in the window (the "
         "default for --function\nand --data)."},
        {"no-antialias", "", "Draws every line and edge pixel for pixel."},
    };
    P.Operand = "data";
    P.MoreKeys = "  Ctrl+Shift+H           Hidden lines on or off; the picture is drawn again.\n"
                 "  Ctrl+Shift+A           Axes on or off.\n"
                 "  Ctrl+Shift+C           Colour by height on or off.\n"
                 "  Ctrl+Shift+F           Filled cells on or off.\n"
                 "  Ctrl+Shift+L           The light on or off.\n"
                 "  Ctrl+Shift+K           Contour lines on or off.\n"
                 "  Ctrl+Shift+V           One view that fills the picture, or the four views.\n";
    P.TakeOptions = [](const cli::TCommand& Command, cli::TProgram& Taken) {
        Taken = Program(ChoosePicture(Command));
    };
    return P;
}

} // namespace wireplot::crestoma
