#include "crestoma/program.h"

#include "scenes/surface.h"

#include <optional>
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
    if (Source.Formula()) return OneLine("z = " + Source.Name());
    return OneLine(Source.Name());
}

cli::TProgram Program(const scenes::TSurfaceSource& Source) {
    cli::TProgram P;
    P.Name = "crestoma";
    P.Title = "CRESTOMA";
    P.Description = "CRESTOMA, the surface viewer: four perspective views of a surface "
                    "z = f(x, y)\nas a wire mesh; by default z = xy(x^2 - y^2)/(x^2 + y^2).";
    P.DocumentName = SurfaceTitle(Source);
    P.Width = 400;
    P.Height = 400;
    P.DrawPicture = [Source](kernel::TCanvas& Canvas) { Source.Draw(Canvas); };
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
    };
    P.Operand = "data";
    P.TakeOptions = [](const cli::TCommand& Command, cli::TProgram& Taken) {
        Taken = Program(ChooseSurface(Command));
    };
    return P;
}

} // namespace crestoma
