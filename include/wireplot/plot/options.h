// The options of a picture's style, each declared once: what the command line takes, what --help
// and the manual page say, what the Python module's keywords and stubs are and which switches a
// window offers are all read from this one table.
//
//   plot::TStyle Style;
//   plot::SetOption(Style, "colour", "none");  // as --colour none
//   plot::SetOption(Style, "fill", false);     // as --no-fill
#pragma once

#include "wireplot/plot/export.h"
#include "wireplot/plot/style.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wireplot::plot {

/// How an option is given.
enum class TOptionKind : std::uint8_t {
    Switch,     ///< --NAME or --no-NAME; True or False in Python
    Value,      ///< --NAME VALUE
    ValueOrOff, ///< --NAME VALUE, or --no-NAME; in Python also True (the default value) or False
};

/// What Python gives an option, beyond None for its default.
enum class TPythonValue : std::uint8_t {
    Flag,    ///< True or False
    Text,    ///< a str (or bytes)
    Number,  ///< a real number, or its text
    Numbers, ///< a tuple or list of real numbers, or their text
    Count,   ///< a whole number, a tuple or list of real numbers, or their text
};

/// One option of a picture's style.
struct TStyleOption {
    std::string_view Name; ///< --Name on the command line; Python's keyword with '_' for '-'
    TOptionKind Kind;
    std::string_view Value; ///< how --help names the value, e.g. "AZ,EL"; empty for a switch
    std::string_view Help;  ///< --help's words, lines split by '\n'
    std::string_view Off;   ///< --help's words for --no-Name; empty when there is none
    /// The manual page's paragraph (roff), after its head of names and values.
    std::string_view Manual;
    TPythonValue Python;
    std::string_view PythonType; ///< the keyword's type in the stubs, None left out
    std::string_view Alias;      ///< Python's other keyword, as matplotlib's users type it
    /// What joins the numbers of a Python tuple into the value's text: ',' or ':'.
    char Separator;
    /// The window's switch for it: its caption (empty for none), the letter it takes with
    /// Ctrl+Shift, and --help's words for that key.
    std::string_view Toggle;
    char ToggleKey;
    std::string_view ToggleHelp;
    /// Sets the option from Text, as --Name Text does; throws EInput for a bad value.
    void (*Set)(TStyle& Style, std::string_view Text);
    /// Turns the option on (as --Name does for a switch) or off (--no-Name); null for a
    /// Value option.
    void (*Turn)(TStyle& Style, bool On);
};

/// Every style option, in the order --help lists them.
WIREPLOT_PLOT_EXPORT std::span<const TStyleOption> StyleOptions();

/// The option called Name on the command line ("colour-map") or in Python ("colour_map"), or
/// null.
WIREPLOT_PLOT_EXPORT const TStyleOption* FindStyleOption(std::string_view Name);

/// Sets the option Name of Style from Text, as --Name Text does. Throws EInput for an unknown
/// option, a switch, or a bad value.
WIREPLOT_PLOT_EXPORT void SetOption(TStyle& Style, std::string_view Name, std::string_view Text);
/// Turns the option Name of Style on or off, as --Name and --no-Name do. Throws EInput for an
/// unknown option or one that takes a value alone.
WIREPLOT_PLOT_EXPORT void SetOption(TStyle& Style, std::string_view Name, bool On);
/// The same for a text given as a literal.
inline void SetOption(TStyle& Style, std::string_view Name, const char* Text) {
    SetOption(Style, Name, std::string_view(Text));
}

/// The one of Names nearest to Name by edits, for "did you mean": empty when none is near
/// enough to be a slip of the fingers.
WIREPLOT_PLOT_EXPORT std::string NearestName(std::string_view Name,
                                             std::span<const std::string_view> Names);

} // namespace wireplot::plot
