#include "scenes/contours.h"

#include <cmath>

namespace wireplot::scenes {

std::vector<double> ContourLevels(double Low, double High, int Count) {
    std::vector<double> Levels;
    if (Count < 1 || !std::isfinite(Low) || !std::isfinite(High) || !(High > Low) ||
        !std::isfinite(High - Low))
        return Levels;
    // The levels at multiples of Step strictly inside Low..High, or none past Count.
    const auto Inside = [&](double Step) {
        const double First = std::floor(Low / Step) + 1.0, Last = std::ceil(High / Step) - 1.0;
        return Last - First + 1.0;
    };
    const double Start = std::pow(10.0, std::floor(std::log10((High - Low) / (Count + 1))) - 1.0);
    for (double Decade = Start;; Decade *= 10.0) {
        for (const double Mantissa : {1.0, 2.0, 5.0}) {
            const double Step = Mantissa * Decade;
            const double n = Inside(Step);
            if (!(n <= Count)) continue;
            for (double k = std::floor(Low / Step) + 1.0; k * Step < High; k += 1.0)
                if (k * Step > Low) Levels.push_back(k * Step);
            return Levels;
        }
        if (!std::isfinite(Decade)) return Levels;
    }
}

} // namespace wireplot::scenes
