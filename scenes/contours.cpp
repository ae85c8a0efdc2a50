#include "scenes/contours.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wireplot::scenes {

std::vector<double> ContourLevels(double Low, double High, int Count) {
    std::vector<double> Levels;
    if (Count < 1 || !std::isfinite(Low) || !std::isfinite(High) || !(High > Low)) return Levels;
    // The levels at multiples of Step strictly inside Low..High, or none past Count.
    const auto Inside = [&](double Step) {
        const double First = std::floor(Low / Step) + 1.0, Last = std::ceil(High / Step) - 1.0;
        return Last - First + 1.0;
    };
    // Halves: the whole span of two finite ends can overflow. A span of subnormal numbers
    // would start from a decade that underflows to 0, which no multiplying ever leaves.
    const double Half = High * 0.5 - Low * 0.5;
    const double Start =
        std::max(std::pow(10.0, std::floor(std::log10(Half) + std::log10(2.0 / (Count + 1))) - 1.0),
                 std::numeric_limits<double>::denorm_min());
    for (double Decade = Start; std::isfinite(Decade); Decade *= 10.0) {
        for (const double Mantissa : {1.0, 2.0, 5.0}) {
            const double Step = Mantissa * Decade;
            if (!(Inside(Step) <= Count)) continue;
            // Counted, not stepped until past High: far from 0 a step of 1 in k may be lost to
            // rounding, and neighbouring multiples may round to the same double.
            const double First = std::floor(Low / Step) + 1.0;
            for (int m = -1; m <= Count && int(Levels.size()) < Count; ++m) {
                const double Level = (First + m) * Step;
                if (!(Level < High)) break;
                if (Level > Low && (Levels.empty() || Level > Levels.back()))
                    Levels.push_back(Level);
            }
            return Levels;
        }
    }
    return Levels;
}

} // namespace wireplot::scenes
