// The command line that both programs share: what it asks for, or why it cannot be done.
#pragma once

#include "wireplot/kernel/figure.h"
#include "wireplot/output/picture_file.h"

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace wireplot::cli {

struct TCommand;
struct TProgram;

/// An option of one program alone, taking a value (--Name VALUE or --Name=VALUE), or a switch
/// taking none (--Name) when Value is empty.
struct TOption {
    std::string Name;  ///< without the dashes, e.g. "function"
    std::string Value; ///< how --help names its value, e.g. "EXPR"; empty for a switch
    std::string Help;  ///< --help's words for it, lines after the first indented by the caller
};

/// What sets one program apart on the command line.
struct TProgram {
    std::string Name;          ///< the executable's name, e.g. "orbivant"
    std::string Title;         ///< the program's own name, e.g. "ORBIVANT"
    std::string Description;   ///< one line for --help
    std::string DocumentName;  ///< the name of a print job and of an exported PDF
    int Width = 0, Height = 0; ///< the window's picture size, the default of --export
    /// The captions of the window's Draw and Print buttons, which --help's keys name.
    std::string DrawCaption = "Draw", PrintCaption = "Print";
    /// The window's own further keys, as --help lists them: whole lines, indented.
    std::string MoreKeys;
    /// Draws the picture on an export canvas.
    std::function<void(kernel::TFigureCanvas&)> DrawPicture;
    /// The page of an exported picture; none for a transparent one.
    std::optional<kernel::TColor> Paper = kernel::clWhite;
    /// The program's own options, in the order --help lists them.
    std::vector<TOption> Options;
    /// The option that one bare argument stands for, as "crestoma FILE" for --data FILE;
    /// empty when the program takes none.
    std::string Operand;
    /// Takes the values of Options before anything is drawn, written or shown, and makes
    /// Program what they ask for. Throws EUsage for a bad value (exit code 2) and any other
    /// std::exception for an input that cannot be read (exit code 1).
    std::function<void(const TCommand& Command, TProgram& Program)> TakeOptions;
};

/// A command line that cannot be carried out (exit code 2); the text is for the user.
class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What the command line asks for. With neither --export nor --print-to (nor --help,
/// --version), the window opens.
struct TCommand {
    bool Help = false, Version = false;
    std::optional<std::string> Export;  ///< --export FILE
    std::optional<std::string> PrintTo; ///< --print-to FILE.pdf
    int Width = 0, Height = 0;          ///< of the export: --size, or the picture's size
    /// --dpi: pixels an inch of a PNG (recorded in it) and of the window's saves; an SVG's or
    /// a PDF's page is the picture's pixels at it.
    double Dpi = 96.0;
    /// Text and lines in points: given --dpi, --font-size, --line-width or a size in lengths.
    bool PrintUnits = false;
    std::optional<double> FontSize;     ///< --font-size, in points
    std::optional<double> LineWidth;    ///< --line-width, in points
    int Threads = 0;                    ///< --threads: 1 is one thread; 0, the default, every core
    std::vector<std::string> QtOptions; ///< Qt's own options, with their values, for the window
    /// The program's own options, by name; a switch given has an empty value.
    std::map<std::string, std::string> Values;

    /// The value of the program's own option Name, if given.
    std::optional<std::string> Value(const std::string& Name) const {
        const auto Found = Values.find(Name);
        if (Found == Values.end()) return std::nullopt;
        return Found->second;
    }

    bool ShowsWindow() const { return !Help && !Version && !Export && !PrintTo; }
    /// True when the job needs Qt: the window or the printed page.
    bool NeedsQt() const { return !Help && !Version && (ShowsWindow() || PrintTo); }
};

/// Reads the arguments after the program's name; throws EUsage.
TCommand Parse(std::span<char* const> Arguments, const TProgram& Program);

/// Program as Command's own options make it (TakeOptions); throws as TakeOptions does.
TProgram TakeOptions(const TCommand& Command, const TProgram& Program);

/// What writing Command's export takes besides the drawing: its size, resolution, print units
/// and line width, and Program's document name and title.
output::TPictureInfo PictureInfo(const TCommand& Command, const TProgram& Program);

/// The text of --help.
std::string HelpText(const TProgram& Program);

/// The line of --version.
std::string VersionText(const TProgram& Program);

/// Makes the drawings use the threads Command asks for.
void UseThreads(const TCommand& Command);

/// Writes "name: Text" as one line on stderr and returns Code.
int Fail(const TProgram& Program, const std::string& Text, int Code);
/// Fail for the exception being handled, from a catch block: exit code 2 for bad input
/// (EUsage), 1 for anything else, out of memory in plain words.
int FailForCurrent(const TProgram& Program);

} // namespace wireplot::cli
