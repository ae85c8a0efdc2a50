#include "scenes/contours.h"

#include <cmath>
#include <limits>

namespace wireplot::scenes {

std::vector<double> ContourLevels(double Low, double High, int Count) {
    std::vector<double> Levels;
    if (Count < 1 || !std::isfinite(Low) || !std::isfinite(High) || !(High > Low) ||
        !std::isfinite(High - Low))
        return Levels;
    // A decade below the step asked for; a subnormal span's power of ten underflows to zero,
    // which no multiplying would ever raise, so the smallest double stands in for it.
    double Decade = std::pow(10.0, std::floor(std::log10((High - Low) / (Count + 1))) - 1.0);
    if (!(Decade > 0.0)) Decade = std::numeric_limits<double>::denorm_min();
    for (;; Decade *= 10.0) {
        for (const double Mantissa : {1.0, 2.0, 5.0}) {
            const double Step = Mantissa * Decade;
            if (!std::isfinite(Step)) return Levels;
            // The multiples of Step strictly inside Low..High, or none past Count.
            const double First = std::floor(Low / Step) + 1.0, Last = std::ceil(High / Step) - 1.0;
            const double n = Last - First + 1.0;
            if (!(n <= Count)) continue;
            // Counted, not stepped: far from zero, First + 1 may round back to First.
            for (int k = 0; k < n; ++k) {
                const double Level = (First + k) * Step;
                if (Level > Low && Level < High && (Levels.empty() || Level > Levels.back()))
                    Levels.push_back(Level);
            }
            return Levels;
        }
    }
}

} // namespace wireplot::scenes
