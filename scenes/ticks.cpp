#include "scenes/ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace scenes {

namespace {

// How far a count is from about 4 to 8: 0 inside, growing outside.
int Distance(double Count) {
    if (Count < 4) return 4 - int(Count);
    if (Count > 8) return int(std::min(Count, 1e6)) - 8;
    return 0;
}

TTicks Ends(double Low, double High) {
    TTicks Ticks;
    Ticks.Values[0] = Low;
    Ticks.Values[1] = High;
    Ticks.Count = Low == High ? 1 : 2;
    return Ticks;
}

} // namespace

TTicks NiceTicks(double Low, double High) {
    if (!std::isfinite(Low) || !std::isfinite(High)) return {};
    if (Low > High) std::swap(Low, High);
    if (Low == High) return Ends(Low, High);
    // Halves: the whole width of two finite ends can overflow.
    const double Half = High * 0.5 - Low * 0.5;
    const double Slack = Half * 0.04;
    const int Power = int(std::floor(std::log10(Half) + std::log10(2.0)));
    double BestStep = 0.0, BestFirst = 0.0, BestCount = 0.0;
    int BestDistance = 0;
    for (int Exponent = Power - 2; Exponent <= Power + 1; ++Exponent) {
        for (const double Mantissa : {1.0, 2.0, 5.0}) {
            const double Step = Mantissa * std::pow(10.0, Exponent);
            if (!(Step > 0.0) || !std::isfinite(Step)) continue;
            // Indices of the first and last tick, a hair of rounding allowed at either end.
            const double First = std::ceil((Low - Slack) / Step - 1e-9);
            const double Last = std::floor((High + Slack) / Step + 1e-9);
            const double Count = Last - First + 1;
            if (!(Count >= 1)) continue;
            const int D = Distance(Count);
            if (BestStep == 0.0 || D < BestDistance || (D == BestDistance && Count < BestCount))
                BestStep = Step, BestFirst = First, BestCount = Count, BestDistance = D;
        }
    }
    if (BestStep == 0.0 || BestCount > TTicks::MaxCount) return Ends(Low, High);
    TTicks Ticks;
    Ticks.Step = BestStep;
    Ticks.Count = int(BestCount);
    for (int k = 0; k < Ticks.Count; ++k) {
        // From the index, never by adding steps up; 0 exactly where it is 0.
        const double Index = BestFirst + k;
        Ticks.Values[std::size_t(k)] = Index == 0.0 ? 0.0 : Index * BestStep;
    }
    // Distinct, finite ticks, or the doubles cannot hold a nice step at this magnitude.
    for (int k = 0; k < Ticks.Count; ++k)
        if (!std::isfinite(Ticks.At(k)) || (k > 0 && !(Ticks.At(k) > Ticks.At(k - 1))))
            return Ends(Low, High);
    return Ticks;
}

std::string TickLabel(double V, double Step) {
    if (V == 0.0 || !std::isfinite(V)) return V == 0.0 ? "0" : "";
    char Text[64];
    const double Magnitude = std::fabs(V);
    const bool Nice = Step > 0.0 && std::isfinite(Step);
    if (Nice && Step >= 1e-4 && Magnitude < 1e9) {
        const int Decimals = std::clamp(int(-std::floor(std::log10(Step) + 1e-9)), 0, 20);
        std::snprintf(Text, sizeof Text, "%.*f", Decimals, V);
    } else if (!Nice && Magnitude >= 1e-4 && Magnitude < 1e9) {
        std::snprintf(Text, sizeof Text, "%.17g", V);
    } else {
        // Enough significant digits to tell neighbours a step apart.
        const int Digits =
            Nice ? std::clamp(int(std::ceil(std::log10(Magnitude / Step) + 1e-9)) + 1, 1, 17) : 17;
        std::snprintf(Text, sizeof Text, "%.*e", Digits - 1, V);
    }
    std::string Label(Text);
    if (Label.find_first_of("123456789") == std::string::npos ||
        (Label.find('e') != std::string::npos &&
         Label.substr(0, Label.find('e')).find_first_of("123456789") == std::string::npos))
        return "0";
    return Label;
}

} // namespace scenes
