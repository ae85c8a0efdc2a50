// Tick marks at nice values: 1, 2 or 5 times a power of ten, and their labels.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace wireplot::scenes {

/// Ticks of an axis: Count values, rising, each a whole multiple of Step.
struct TTicks {
    static constexpr int MaxCount = 16;
    std::array<double, MaxCount> Values{};
    int Count = 0;
    double Step = 0.0; ///< 1, 2 or 5 times a power of ten; 0 for a single tick

    double At(int k) const { return Values[std::size_t(k)]; }
};

/// About Fewest to Fewest + 4 ticks over Low..High (4 to 8 by default): the fewest of at least
/// Fewest where a step allows it, else the count nearest that. A tick may lie beyond an end by at
/// most 2% of the range, so that 99.01..100.99 has its ticks at 99, 99.5, .. 101. A range of one
/// value has one tick at it; one that is not finite has none; one too narrow for its magnitude to
/// hold distinct nice ticks has its two ends.
TTicks NiceTicks(double Low, double High, int Fewest = 4);

/// The tick value V as text, with as many digits as Step needs to tell neighbours apart:
/// "-0.5", "100.0", "2.5e-07", "1.0e+300". Never "-0".
std::string TickLabel(double V, double Step);

/// How the values of an axis are written when they share leading digits.
enum class TTickForm : unsigned char {
    Auto,   ///< less their common part where it is long (five digits or more), else in full
    Shared, ///< less their common part wherever that saves digits (three or more)
};

/// The labels of a set of ticks as a reader sees them. Where every value shares a common part
/// (map coordinates such as 4100000..4100200), each may be written less that offset, as Form
/// says; where the values are very large (1e7 and beyond) or small (below 1e-3), over a power of
/// ten; Note then says so once ("+4.1e6", "\u00d71e-6"). Minus signs are the typographic minus
/// (U+2212).
struct TTickTexts {
    std::vector<std::string> Values; ///< one a tick
    std::string Note;                ///< empty when the values stand as they are
};
TTickTexts TickTexts(const TTicks& Ticks, TTickForm Form = TTickForm::Auto);

} // namespace wireplot::scenes
