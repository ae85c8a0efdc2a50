/*
 * Turns parsed command-line values into a surface, a style and a picture, and wraps a picture in
 * the description the command line works from. That description is built twice when options are
 * taken: first around a starting picture, then by TakeOptions around the one chosen from the
 * command. Bad values reported as plot::EInput, while choosing or while drawing, are rethrown as
 * cli::EUsage. The table from plot::StyleOptions drives the parsing, the option list and the key
 * help alike.
 */
#include "crestoma/program.h"

#include "wireplot/plot/options.h"

#include <optional>
#include <string>

namespace wireplot::crestoma {

// Works in two stages: the options are first checked against each other by presence alone, and
// only then are their texts parsed. So --grid with --data is refused whatever its value, because
// --grid needs --function.
plot::TSurface ChooseSurface(const cli::TCommand& Command) {
    const auto Function = Command.Value("function");
    const auto Data = Command.Value("data");
    const auto Range = Command.Value("range");
    const auto Grid = Command.Value("grid");
    const auto Delimiter = Command.Value("delimiter");
    const auto Decimal = Command.Value("decimal");
    if (Function && Data) throw cli::EUsage("--function and --data cannot be given together");
    if (Grid && !Function) throw cli::EUsage("--grid goes with --function");
    if (Range && !Function && !Data) throw cli::EUsage("--range goes with --function or --data");
    if (Delimiter && !Data) throw cli::EUsage("--delimiter goes with --data");
    if (Decimal && !Data) throw cli::EUsage("--decimal goes with --data");
    // Standard input can be read once, by one process: the launcher for the export, the
    // window program for the printed page.
    if (Data && *Data == "-" && Command.Export && Command.PrintTo)
        throw cli::EUsage("--data - reads standard input once: give --export or --print-to, "
                          "not both");
    // No other surface option can be set here, since the checks above refuse each one that lacks
    // its source.
    if (!Function && !Data) return {};
    try {
        // Stays empty without --range. A formula then falls back to a default TRange, while File
        // receives the optional itself and can tell an absent range from a given one.
        std::optional<plot::TRange> Area;
        if (Range) Area = plot::ParseRange(*Range);
        if (Function) {
            const plot::TGridSize Size = Grid ? plot::ParseGridSize(*Grid) : plot::TGridSize{};
            return plot::TSurface::Formula(*Function, Area.value_or(plot::TRange{}), Size);
        }
        plot::TTextFormat Format;
        if (Delimiter) Format.Delimiter = plot::ParseDelimiter(*Delimiter);
        if (Decimal) Format.Decimal = plot::ParseDecimal(*Decimal);
        return plot::TSurface::File(*Data, Area, Format);
    } catch (const plot::EInput& Error) {
        throw cli::EUsage(Error.what());
    }
}

plot::TStyle ChooseStyle(const cli::TCommand& Command) {
    plot::TStyle Style;
    try {
        // In the order --help lists them, so the first bad value is the one named.
        for (const plot::TStyleOption& Option : plot::StyleOptions()) {
            const std::string Name(Option.Name);
            const auto Value = Command.Value(Name);
            // Options of kind Value have no opposite, so "no-" is looked up only for the other
            // kinds.
            const bool Off =
                Option.Kind != plot::TOptionKind::Value && Command.Value("no-" + Name).has_value();
            if (Value && Off)
                throw cli::EUsage("--" + Name + " and --no-" + Name + " cannot be given together");
            // With neither form given, the style keeps its default. A kind that is neither Value
            // nor Switch can be turned off here, yet takes a text through Set when given plainly.
            if (Off)
                Option.Turn(Style, false);
            else if (Value && Option.Kind == plot::TOptionKind::Switch)
                Option.Turn(Style, true);
            else if (Value)
                Option.Set(Style, *Value);
        }
        // Print units, common to both programs, reach the text through the style.
        if (Command.PrintUnits) Style.Dpi = Command.Dpi;
        // Copied whether or not the user gave them, so the command's values replace the style's
        // own defaults; Dpi is copied only with PrintUnits.
        Style.FontSize = Command.FontSize;
        Style.LineWidth = Command.LineWidth;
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
        // Covers the constructor alone: ChooseStyle and ChooseSurface have already translated
        // their own input errors.
        throw cli::EUsage(Error.what());
    }
}

// Picture may be a temporary, as the default argument is: the drawing function keeps its own copy,
// so the result can outlive it.
cli::TProgram Program(const plot::TPicture& Picture) {
    cli::TProgram P;
    P.Name = "crestoma";
    P.Title = "CRESTOMA";
    P.Description = "CRESTOMA, the surface viewer: a surface z = f(x, y) in perspective, filled,\n"
                    "lit and coloured by height, with axes, a colour bar and contours; by default\n"
                    "z = xy(x^2 - y^2)/(x^2 + y^2) as a wire mesh in four views.";
    // Name and paper follow the picture, so they change when TakeOptions builds the description
    // again.
    P.DocumentName = Picture.DocumentName();
    P.Paper = Picture.Paper();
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
        {"range", "X0:X1,Y0:Y1",
         "The x and y range of the surface (default -2:2,-2:2\nfor a formula, a matrix's "
         "indices for --data)."},
        {"grid", "N|NxM",
         "Points the formula is computed at along x and y,\n2 to 4000 a side "
         "(default 41)."},
        {"delimiter", ",|;|tab|space",
         "What separates the fields of a --data table\n(default: decided from the file)."},
        {"decimal", ".|,",
         "The decimal mark of a --data table's numbers\n(default: decided from the file)."},
        {"data", "FILE|-",
         "Draws the heights in FILE (- for standard input):\na matrix, one row "
         "of numbers a line, rows along y;\nor x y z columns, one point a line, "
         "on a grid;\nor a NumPy .npy or .npz file."},
    };
    // Then the style's, each switch with its opposite.
    for (const plot::TStyleOption& Option : plot::StyleOptions()) {
        P.Options.push_back(
            {std::string(Option.Name), std::string(Option.Value), std::string(Option.Help)});
        // Adds the same "no-" names that ChooseStyle looks up; both sides must keep the same test
        // on Kind.
        if (Option.Kind != plot::TOptionKind::Value)
            P.Options.push_back({"no-" + std::string(Option.Name), "", std::string(Option.Off)});
    }
    P.Operand = "data";
    for (const plot::TStyleOption& Option : plot::StyleOptions()) {
        if (Option.Toggle.empty()) continue;
        std::string Key = "  Ctrl+Shift+" + std::string(1, Option.ToggleKey);
        // Pads the key to a fixed column: the 13-character prefix and one key letter make 14, so
        // 11 spaces follow before the help text.
        Key.resize(25, ' ');
        P.MoreKeys += Key + std::string(Option.ToggleHelp) + "\n";
    }
    // Calling Program here does not recurse without end, because the inner call only stores this
    // function. The picture is chosen before the assignment, so a thrown error leaves Taken as it
    // was.
    P.TakeOptions = [](const cli::TCommand& Command, cli::TProgram& Taken) {
        Taken = Program(ChoosePicture(Command));
    };
    return P;
}

} // namespace wireplot::crestoma
