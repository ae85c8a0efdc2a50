/*
 * Turns the arguments into a TCommand in two passes: a scan sorts them into slots for raw text,
 * Qt's options, the program's own options and bare arguments, and then the slots are checked and
 * converted. Bad input leaves Parse as EUsage, which FailForCurrent turns into one line on stderr
 * and exit code 2. A parsed command then goes to TakeOptions, which returns an adjusted copy of
 * the program, and to UseThreads and PictureInfo, which hand its settings to the drawing and the
 * export. The help and version texts are built from the same TProgram that Parse reads, so the
 * program's own options need listing just once.
 */
#include "cli/command_line.h"

#include "wireplot/output/message.h"
#include "wireplot/output/picture_file.h"
#include "wireplot/plot/options.h"
#include "wireplot/plot/style.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <string_view>
#include <utility>

#ifndef PLOT_VERSION
// Must be a string literal, since VersionText joins it to its neighbours at compile time.
#define PLOT_VERSION "0"
#endif

namespace wireplot::cli {

namespace {

// Device coordinates are signed 16 bits: the last pixel index must fit.
constexpr int MaxSide = 32767;
// More threads than this share the same few views and rows to no gain.
constexpr int MaxThreads = 256;

// Qt's own command-line options, which the window's application object takes.
struct TQtOption {
    // Without dashes, as Parse looks it up after stripping one or two of them.
    std::string_view Name;
    // When true and no "=value" is attached, the following argument belongs to the option and must
    // travel with it.
    bool TakesValue;
};
constexpr TQtOption QtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"style", true},           {"stylesheet", true},
    {"display", true},         {"geometry", true},
    {"qmljsdebugger", true},   {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},
};

// Matches the whole name exactly. The pointer refers to the static table, so it stays valid; null
// means the option is not Qt's.
const TQtOption* FindQtOption(std::string_view Name) {
    for (const TQtOption& Option : QtOptions)
        if (Option.Name == Name) return &Option;
    return nullptr;
}

// Accepts digits only and writes Side only on success.
bool ParseSide(std::string_view Text, int& Side) {
    // Nine digits at most keep the sum below within a long even where that has 32 bits: 999999999
    // is under 2147483647.
    if (Text.empty() || Text.size() > 9) return false;
    long Value = 0;
    for (const char C : Text) {
        if (C < '0' || C > '9') return false;
        Value = Value * 10 + (C - '0');
    }
    if (Value < 1 || Value > MaxSide) return false;
    Side = static_cast<int>(Value);
    return true;
}

// A number written plainly ("3.5", "85"), finite; no sign, no exponent, at most 12 characters.
bool ParseDecimal(std::string_view Text, double& Value) {
    if (Text.empty() || Text.size() > 12) return false;
    // from_chars alone would also take a minus sign, an exponent, "inf" or "nan"; this check
    // leaves it digits and points.
    for (const char C : Text)
        if (!(C >= '0' && C <= '9') && C != '.') return false;
    // Parsing stops at the first character that does not fit, so "1.2.3" gives 1.2 with End short
    // of the text's end, and the comparison below rejects it.
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Error == std::errc() && End == Text.data() + Text.size() && std::isfinite(Value);
}

// A side given as a length: a number and its unit, in inches.
bool ParseLength(std::string_view Text, double& Inches) {
    // The second number is how many of the unit make an inch, hence the division below: 85mm is 85
    // / 25.4, about 3.35 inches.
    static constexpr std::pair<std::string_view, double> Units[] = {
        {"mm", 25.4}, {"cm", 2.54}, {"in", 1.0}};
    for (const auto& [Unit, PerInch] : Units)
        if (Text.size() > Unit.size() && Text.ends_with(Unit)) {
            // The unit is cut off before the number is read, so "85mm" is parsed as "85". A zero
            // length is refused here, as ParseDecimal lets zero through.
            double Value = 0.0;
            if (!ParseDecimal(Text.substr(0, Text.size() - Unit.size()), Value) || !(Value > 0.0))
                return false;
            Inches = Value / PerInch;
            return true;
        }
    return false;
}

// %g drops trailing zeros, so 96.0 appears in a message as "96" and 3.5 as "3.5".
std::string Shown(double Value) {
    char Text[32];
    std::snprintf(Text, sizeof Text, "%g", Value);
    return Text;
}

// --size: WxH in pixels, or in lengths (85mmx70mm, 3.5inx2.8in, 12cmx9cm, each side in its own
// unit if need be) made pixels at the dpi.
void ParseSize(const std::string& Text, TCommand& Command) {
    const std::string_view All = Text;
    // No unit contains an x, so the first one separates the sides: "85mmx70mm" splits into "85mm"
    // and "70mm".
    const auto X = All.find('x');
    const std::string_view W = All.substr(0, X), H = X == All.npos ? "" : All.substr(X + 1);
    // Plain pixels end here and leave PrintUnits as Parse set it. If just the width parses, as in
    // "800x70mm", Command.Width is already written, but the call then throws because "800" has no
    // unit.
    if (X != All.npos && ParseSide(W, Command.Width) && ParseSide(H, Command.Height)) return;
    double WInches = 0.0, HInches = 0.0;
    // Letters beyond the x between the sides ask for lengths.
    const bool Lengths = std::any_of(All.begin(), All.end(), [](char C) {
        // The separator itself is a letter and must not count, or a mistyped pixel size such as
        // "0x600" would get the message about lengths.
        return C != 'x' && ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'));
    });
    if (Lengths && (X == All.npos || !ParseLength(W, WInches) || !ParseLength(H, HInches)))
        throw EUsage("--size in lengths must be WIDTHxHEIGHT, each a number over 0 and a unit "
                     "of mm, cm or in (as 85mmx70mm, 3.5inx2.8in, 12cmx9cm), not '" +
                     output::ShownText(Text) + "'");
    if (!Lengths)
        throw EUsage("--size must be WIDTHxHEIGHT, each from 1 to " + std::to_string(MaxSide) +
                     ", not '" + output::ShownText(Text) + "'");
    // At 300 dpi, 85mmx70mm gives 1003.9 by 826.8, rounded to 1004x827 pixels. The results stay
    // doubles until the range check has passed, because converting a huge value to int first would
    // be undefined.
    const double Wide = std::round(WInches * Command.Dpi), High = std::round(HInches * Command.Dpi);
    if (!(Wide >= 1.0 && Wide <= MaxSide && High >= 1.0 && High <= MaxSide))
        throw EUsage("--size '" + output::ShownText(Text) + "' at " + Shown(Command.Dpi) +
                     " dpi is " + Shown(Wide) + "x" + Shown(High) +
                     " pixels: each side needs 1 to " + std::to_string(MaxSide));
    Command.Width = int(Wide);
    Command.Height = int(High);
    // A size in lengths switches text and lines to points even when no other print option was
    // given.
    Command.PrintUnits = true;
}

// A number of points or pixels an inch for Name, within Lo to Hi (above Lo when Open).
double ParseMeasure(const std::string& Text, std::string_view Name, double Lo, double Hi, bool Open,
                    std::string_view What) {
    // Open shuts out the lower bound alone: a line width of 0 is refused with Lo at 0, while 28
    // passes with Hi at 28.
    double Value = 0.0;
    if (!ParseDecimal(Text, Value) || Value > Hi || Value < Lo || (Open && Value == Lo))
        throw EUsage("--" + std::string(Name) + " must be " + std::string(What) + ", not '" +
                     output::ShownText(Text) + "'");
    return Value;
}

} // namespace

// Problems met during the scan are kept in Error and Unknown and thrown after it, so the order of
// the checks below decides which message the user sees. Values are kept as text until then because
// some depend on others, as a size in lengths does on the dpi.
TCommand Parse(std::span<char* const> Arguments, const TProgram& Program) {
    TCommand Command;
    std::optional<std::string> Size, Threads, Dpi, FontSize, LineWidth;
    std::vector<std::string> Unknown, Positional;
    std::string Error; // a missing or unexpected value, or an option given twice

    // Stores an option's value in Slot, from the "=value" part if there is one, else from the next
    // argument. The index is taken by reference so that the scan skips an argument used this way.
    // An empty "=value" counts as given.
    const auto TakeValue = [&](std::optional<std::string>& Slot, std::string_view Name,
                               const std::optional<std::string>& Inline, std::size_t& i) {
        std::optional<std::string> Value = Inline;
        if (!Value) {
            // The next argument is taken whatever it looks like: "--export --size" makes "--size"
            // the file name.
            if (i + 1 < Arguments.size())
                Value = Arguments[++i];
            else {
                Error = "Missing value after '--" + std::string(Name) + "'.";
                return;
            }
        }
        // Checked after the value has been consumed, so the second value of a repeated option is
        // not mistaken for a bare argument.
        if (Slot) {
            Error = "--" + std::string(Name) + " is given more than once";
            return;
        }
        Slot = *Value;
    };

    bool OnlyPositional = false;
    for (std::size_t i = 0; i < Arguments.size(); ++i) {
        const std::string Argument = Arguments[i];
        // A lone "-" is shorter than two characters and so counts as a bare argument, as does an
        // empty one.
        if (OnlyPositional || Argument.size() < 2 || Argument[0] != '-') {
            Positional.push_back(Argument);
            continue;
        }
        // The marker itself is dropped; whatever follows is bare, even when it starts with a dash.
        if (Argument == "--") {
            OnlyPositional = true;
            continue;
        }
        const bool Long = Argument.starts_with("--");
        const std::string Body = Argument.substr(Long ? 2 : 1);
        // The split is at the first "=", so later ones stay in the value: "--name=a=b" gives the
        // name "name" and the value "a=b".
        const auto Assign = Body.find('=');
        const std::string Name = Body.substr(0, Assign);
        std::optional<std::string> Inline;
        if (Assign != std::string::npos) Inline = Body.substr(Assign + 1);

        // Looked up before the dashes are told apart, so "-style" and "--style" both reach Qt. It
        // also comes before the program's own options, so one that shared a name with the table
        // would not be reached.
        if (const TQtOption* Qt = FindQtOption(Name)) {
            // Kept as typed, dashes and any "=value" included, because Qt parses it again.
            Command.QtOptions.push_back(Argument);
            if (Qt->TakesValue && !Inline && i + 1 < Arguments.size())
                Command.QtOptions.push_back(Arguments[++i]);
            continue;
        }
        if (Long) {
            if (Name == "h" || Name == "help" || Name == "version") {
                if (Inline)
                    Error = "Unexpected value after '--" + Name + "'.";
                else
                    (Name == "version" ? Command.Version : Command.Help) = true;
            } else if (Name == "export") {
                TakeValue(Command.Export, Name, Inline, i);
            } else if (Name == "size") {
                TakeValue(Size, Name, Inline, i);
            } else if (Name == "dpi") {
                TakeValue(Dpi, Name, Inline, i);
            } else if (Name == "font-size") {
                TakeValue(FontSize, Name, Inline, i);
            } else if (Name == "line-width") {
                TakeValue(LineWidth, Name, Inline, i);
            } else if (Name == "print-to") {
                TakeValue(Command.PrintTo, Name, Inline, i);
            } else if (Name == "threads") {
                TakeValue(Threads, Name, Inline, i);
            } else if (const auto Own =
                           std::find_if(Program.Options.begin(), Program.Options.end(),
                                        [&Name](const TOption& O) { return O.Name == Name; });
                       Own != Program.Options.end() && Own->Value.empty()) {
                // A switch is recorded as a key with an empty value, so its presence in the map,
                // not its value, tells whether it was given.
                if (Inline)
                    Error = "Unexpected value after '--" + Name + "'.";
                else if (Command.Values.count(Name))
                    Error = "--" + Name + " is given more than once";
                else
                    Command.Values[Name] = "";
            } else if (Own != Program.Options.end()) {
                // The slot starts with any value already stored, which lets TakeValue notice a
                // repeat. After a repeat the old value is written back unchanged, and after a
                // missing value nothing is stored.
                std::optional<std::string> Slot;
                if (Command.Values.count(Name)) Slot = Command.Values[Name];
                TakeValue(Slot, Name, Inline, i);
                if (Slot) Command.Values[Name] = *Slot;
            } else {
                // Whether an unknown option takes a value cannot be told, so a word after it lands
                // among the bare arguments. Unknown options are reported first, so that word
                // causes no misleading message.
                Unknown.push_back(Name);
            }
            continue;
        }
        // Short options may be run together, as in -h; only h is one.
        for (const char Letter : Body) {
            // Each letter stands alone: "-hx" asks for help and reports x as unknown.
            if (Letter == 'h')
                Command.Help = true;
            else
                Unknown.push_back(std::string(1, Letter));
        }
    }

    // Misused and unknown options are reported even beside --help, since both checks come before
    // the early return for it.
    if (!Error.empty()) throw EUsage(Error);
    if (Unknown.size() == 1) {
        std::string Text = "Unknown option '" + output::ShownText(Unknown[0]) + "'.";
        // A slip of the fingers is named for what was meant.
        std::vector<std::string_view> Names = {"help", "version",  "export",
                                               "size", "print-to", "threads"};
        // The program's own names join the candidates, so slips in those are recognised too.
        for (const TOption& Option : Program.Options)
            Names.push_back(Option.Name);
        if (const std::string Near = plot::NearestName(Unknown[0], Names); !Near.empty())
            Text += " Did you mean --" + Near + "?";
        throw EUsage(Text);
    }
    if (Unknown.size() > 1) {
        std::string Names;
        for (const std::string& Name : Unknown)
            Names += (Names.empty() ? "" : ", ") + output::ShownText(Name);
        throw EUsage("Unknown options: " + Names + ".");
    }
    // Returns before sizes, numbers and file names are checked, so "--help --size bad" still shows
    // the help. Width and Height remain 0 in such a command.
    if (Command.Help || Command.Version) return Command;
    // One bare argument may stand for an option, as a file opened from the desktop does.
    if (!Program.Operand.empty() && !Positional.empty()) {
        // The bare argument and the named option fill the same entry, so giving both would
        // silently lose one.
        if (Command.Values.count(Program.Operand))
            throw EUsage("'" + output::ShownText(Positional[0]) + "' and --" + Program.Operand +
                         " cannot be given together");
        // Only the first bare argument is used; a second remains in the list and is refused just
        // below.
        Command.Values[Program.Operand] = Positional[0];
        Positional.erase(Positional.begin());
    }
    if (!Positional.empty())
        throw EUsage("unexpected argument '" + output::ShownText(Positional[0]) + "'");
    if (Size && !Command.Export) throw EUsage("--size goes with --export");
    // An export alone opens no window to receive these options. With --print-to they are allowed,
    // because the printed page needs Qt.
    if (!Command.QtOptions.empty() && Command.Export && !Command.PrintTo)
        throw EUsage(output::ShownText(Command.QtOptions[0]) +
                     " goes with the window, not with --export");

    // The program's size goes in first, as the default that ParseSize overwrites.
    Command.Width = Program.Width;
    Command.Height = Program.Height;
    // Must be settled before ParseSize, which multiplies lengths by Command.Dpi.
    if (Dpi)
        Command.Dpi = ParseMeasure(*Dpi, "dpi", 10.0, 2400.0, false, "a number from 10 to 2400");
    if (FontSize)
        Command.FontSize = ParseMeasure(*FontSize, "font-size", 1.0, 200.0, false,
                                        "a number of points from 1 to 200");
    if (LineWidth)
        Command.LineWidth = ParseMeasure(*LineWidth, "line-width", 0.0, 28.0, true,
                                         "a number of points over 0 and at most 28");
    // Assigned before ParseSize, which can only turn it on. In the other order a lone "--size
    // 85mmx70mm" would lose its points again.
    Command.PrintUnits = Dpi || FontSize || LineWidth;
    if (Size) ParseSize(*Size, Command);
    if (Threads) {
        const std::string_view Text = *Threads;
        int Value = 0;
        // At most three digits, so stoi below cannot overflow or throw. A typed 0 is refused; the
        // default of 0, meaning every core, comes from leaving the option out.
        bool Valid = !Text.empty() && Text.size() <= 3;
        for (const char C : Text)
            Valid = Valid && C >= '0' && C <= '9';
        if (Valid) Value = std::stoi(std::string(Text));
        if (!Valid || Value < 1 || Value > MaxThreads)
            throw EUsage("--threads must be a number from 1 to " + std::to_string(MaxThreads) +
                         ", not '" + output::ShownText(*Threads) + "'");
        Command.Threads = Value;
    }
    // Names are checked before any work starts, so a bad one costs nothing.
    if (Command.Export) {
        if (!output::PictureKindOf(*Command.Export))
            throw EUsage("cannot export to '" + output::ShownText(*Command.Export) +
                         "': the name must end in " + output::PictureEndings);
    }
    // The printed page is written as PDF alone, so endings that suit --export are refused here.
    if (Command.PrintTo && output::PictureKindOf(*Command.PrintTo) != output::TPictureKind::Pdf)
        throw EUsage("cannot print to '" + output::ShownText(*Command.PrintTo) +
                     "': the name must end in .pdf");
    return Command;
}

// Title, document name and paper are read from the Program passed in, so changes made by
// TakeOptions count only if its result is what the caller passes.
output::TPictureInfo PictureInfo(const TCommand& Command, const TProgram& Program) {
    output::TPictureInfo Info{Command.Width, Command.Height, Program.DocumentName, Program.Title};
    Info.Dpi = Command.Dpi;
    Info.PrintUnits = Command.PrintUnits;
    Info.LineWidth = Command.LineWidth.value_or(output::DefaultLineWidth);
    Info.Paper = Program.Paper;
    return Info;
}

// Works on a copy, so the caller's Program is unchanged even if the callback throws. The callback
// is run from the original, which means it may replace any field of the copy, itself included.
// Without a callback the copy comes back as it was.
TProgram TakeOptions(const TCommand& Command, const TProgram& Program) {
    TProgram Taken = Program;
    if (Program.TakeOptions) Program.TakeOptions(Command, Taken);
    return Taken;
}

// The program's own lines are gathered first in Own, then set between the shared options and the
// description of the window's keys.
std::string HelpText(const TProgram& Program) {
    std::string Own;
    for (const TOption& Option : Program.Options) {
        std::string Head =
            "  --" + Option.Name + (Option.Value.empty() ? "" : " <" + Option.Value + ">");
        // Pads to column 25, where the help words start, but keeps at least one space: a head of
        // 17 characters gains 8, one of 30 gains 1.
        Head.resize(std::max<std::size_t>(Head.size() + 1, 25), ' ');
        std::string Help;
        // Lines after the first are indented to the same column, so option texts need carry only
        // plain line breaks.
        for (const char C : Option.Help)
            Help += C == '\n' ? std::string("\n") + std::string(25, ' ') : std::string(1, C);
        Own += Head + Help + "\n";
    }
    std::string Usage = "Usage: " + Program.Name + " [options]";
    for (const TOption& Option : Program.Options) {
        // The option that a bare argument stands for appears twice: in the usage line and as an
        // entry of its own after the options.
        if (Option.Name != Program.Operand) continue;
        // "FILE|-" is named FILE in the usage line.
        const std::string Value = Option.Value.substr(0, Option.Value.find('|'));
        Usage += " [" + Value + "]";
        std::string Head = "  " + Value;
        Head.resize(std::max<std::size_t>(Head.size() + 1, 25), ' ');
        Own += Head + "The same as --" + Option.Name + " " + Value + ".\n";
    }
    // The default size and the button captions come from Program, while the ranges and the other
    // defaults are written out and must be kept in step with Parse.
    return Usage + "\n" + Program.Description +
           "\n\n"
           "Options:\n"
           "  -h, --help             Shows this help and exits.\n"
           "  --version              Shows the version and exits.\n"
           "  --export <FILE>        Draws the picture into FILE (.png, .svg or .pdf)\n"
           "                         without a window.\n"
           "  --size <WxH>           Size of the exported picture (default " +
           std::to_string(Program.Width) + "x" + std::to_string(Program.Height) +
           ") in pixels,\n"
           "                         or in lengths: 85mmx70mm, 3.5inx2.8in, 12cmx9cm; text\n"
           "                         and lines are then in points.\n"
           "  --dpi <N>              Pixels an inch, 10 to 2400 (default 96): of a size in\n"
           "                         lengths, recorded in a PNG, an SVG's or a PDF's page\n"
           "                         size; text and lines are then in points.\n"
           "  --font-size <PT>       Text in points, 1 to 200 (default 8 where text is in\n"
           "                         points; the title a third larger).\n"
           "  --line-width <PT>      Lines in points, up to 28 (default 0.5 where lines are\n"
           "                         in points; else one pixel).\n"
           "  --print-to <FILE.pdf>  Writes the printed landscape page to FILE.pdf instead\n"
           "                         of the printer.\n"
           "  --threads <N>          Threads that draw (default: one a core); the picture\n"
           "                         is the same with any number.\n" +
           Own +
           "\n"
           "Without --export or --print-to the window opens; Qt's own options (-style,\n"
           "-platform, -display ...) go to it. Print sends one landscape page to the\n"
           "default CUPS destination (lpoptions -d; CUPS_SERVER names the print server).\n"
           "\n"
           "Keys and mouse in the window:\n"
           "  Ctrl+D                 " +
           Program.DrawCaption +
           ".\n"
           "  Delete                 Clear.\n"
           "  Ctrl+P                 " +
           Program.PrintCaption +
           ", on the default printer.\n"
           "  Ctrl+Shift+P           Print...: printer, paper and copies chosen in a dialog.\n"
           "  Ctrl+S                 Save Picture...: the picture as PNG, SVG or PDF.\n"
           "  Ctrl+Q                 Exit.\n" +
           Program.MoreKeys +
           "  Space, Enter, Return   Works the button that has the focus; Tab and\n"
           "                         Shift+Tab move the focus.\n"
           "  Mouse over a picture   A tool tip names the view under the mouse.\n"
           "  Double click           Opens a perspective view in a window of its own.\n"
           "  Right click            Save Picture... and Print... for a picture.\n"
           "In a view's own window:\n"
           "  Drag                   Turns the view: across, the azimuth; down, the eye\n"
           "                         rises; half a degree a pixel.\n"
           "  Wheel                  Nearer (away from you) or farther.\n"
           "  Home                   Back to the view's own eye.\n"
           "  Ctrl+S, right click    Save Picture...: what the view shows.\n"
           "  Escape, Ctrl+W         Closes the view's window.\n"
           "\n"
           "Exit status: 0 done; 1 an output that cannot be written, an input that cannot\n"
           "be read, or no display; 2 bad arguments. See " +
           Program.Name + "(1).\n";
}

std::string VersionText(const TProgram& Program) {
    return Program.Name + " " PLOT_VERSION "\n";
}

// Passes 0 on unchanged when --threads was not given.
void UseThreads(const TCommand& Command) {
    plot::SetThreads(Command.Threads);
}

// Returns the code it was given, so a caller can report and leave in a single return statement.
int Fail(const TProgram& Program, const std::string& Text, int Code) {
    // Whatever the text holds, the user sees one line.
    std::fprintf(stderr, "%s: %s\n", Program.Name.c_str(), output::OneLineMessage(Text).c_str());
    std::fflush(stderr);
    return Code;
}

// Rethrowing lets one function sort the exception by type. With no exception being handled, the
// bare throw would end the program; something not derived from std::exception passes on to the
// caller.
int FailForCurrent(const TProgram& Program) {
    try {
        throw;
    } catch (const EUsage& Error) {
        // EUsage derives from std::exception, so it must be caught ahead of the general case or
        // bad arguments would exit with 1.
        return Fail(Program, Error.what(), 2);
    } catch (const std::bad_alloc&) {
        return Fail(Program, output::NotEnoughMemory, 1);
    } catch (const std::exception& Error) {
        return Fail(Program, Error.what(), 1);
    }
}

} // namespace wireplot::cli
