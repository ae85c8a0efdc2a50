#include "scenes/ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace wireplot::scenes {

namespace {

// How far a count is from about Fewest to Fewest + 4: 0 inside, growing outside.
int Distance(double Count, int Fewest) {
    if (Count < Fewest) return Fewest - int(Count);
    if (Count > Fewest + 4) return int(std::min(Count, 1e6)) - (Fewest + 4);
    return 0;
}

TTicks Ends(double Low, double High) {
    TTicks Ticks;
    Ticks.Values[0] = Low;
    Ticks.Values[1] = High;
    Ticks.Count = Low == High ? 1 : 2;
    return Ticks;
}

// V as printf's %f, %e or %g write it in the C locale, whatever locale the program runs in.
std::string Printed(double V, std::chars_format Format, int Precision) {
    char Text[64];
    const auto [End, Error] = std::to_chars(Text, Text + sizeof Text, V, Format, Precision);
    return Error == std::errc() ? std::string(Text, End) : std::string();
}

} // namespace

TTicks NiceTicks(double Low, double High, int Fewest) {
    if (!std::isfinite(Low) || !std::isfinite(High)) return {};
    if (Low > High) std::swap(Low, High);
    if (Low == High) return Ends(Low, High);
    // Halves: the whole width of two finite ends can overflow; but half a subnormal width
    // can round to zero, so the width itself gives the power of ten where it is finite.
    const double Half = High * 0.5 - Low * 0.5;
    const double Slack = Half * 0.04;
    const double Width = High - Low;
    const int Power = int(
        std::floor(std::isfinite(Width) ? std::log10(Width) : std::log10(Half) + std::log10(2.0)));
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
            const int D = Distance(Count, Fewest);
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
    std::string Label;
    const double Magnitude = std::fabs(V);
    const bool Nice = Step > 0.0 && std::isfinite(Step);
    if (Nice && Step >= 1e-4 && Magnitude < 1e9) {
        const int Decimals = std::clamp(int(-std::floor(std::log10(Step) + 1e-9)), 0, 20);
        Label = Printed(V, std::chars_format::fixed, Decimals);
    } else if (!Nice && Magnitude >= 1e-4 && Magnitude < 1e9) {
        Label = Printed(V, std::chars_format::general, 17);
    } else {
        // Enough significant digits to tell neighbours a step apart.
        const int Digits =
            Nice ? std::clamp(int(std::ceil(std::log10(Magnitude / Step) + 1e-9)) + 1, 1, 17) : 17;
        Label = Printed(V, std::chars_format::scientific, Digits - 1);
    }
    if (Label.find_first_of("123456789") == std::string::npos ||
        (Label.find('e') != std::string::npos &&
         Label.substr(0, Label.find('e')).find_first_of("123456789") == std::string::npos))
        return "0";
    return Label;
}

namespace {

// "-" as the font's minus sign.
std::string WithMinus(std::string_view Text) {
    std::string Out;
    for (const char C : Text)
        if (C == '-')
            Out.append("\xe2\x88\x92");
        else
            Out.push_back(C);
    return Out;
}

// A round number in few characters: "500000", "4.1e6", "2.5e-7".
std::string Compact(double V) {
    std::string Plain = Printed(V, std::chars_format::general, 15);
    if (Plain.find('e') == std::string::npos && Plain.size() <= 6) return Plain;
    const int Exponent = int(std::floor(std::log10(std::fabs(V))));
    std::string Short = Printed(V / std::pow(10.0, Exponent), std::chars_format::general, 14);
    Short.push_back('e');
    Short.append(std::to_string(Exponent));
    return Short;
}

} // namespace

TTickTexts TickTexts(const TTicks& Ticks, TTickForm Form) {
    TTickTexts Result;
    const bool Nice = Ticks.Count >= 2 && Ticks.Step > 0.0 && std::isfinite(Ticks.Step);
    double Offset = 0.0;
    int Exponent = 0;
    if (Nice) {
        const double First = Ticks.At(0), Last = Ticks.At(Ticks.Count - 1);
        const double Largest = std::max(std::fabs(First), std::fabs(Last));
        // Five or more digits in common: the part that changes is written alone; fewer only
        // where asked.
        if (Largest / Ticks.Step >= (Form == TTickForm::Shared ? 1e2 : 1e4)) {
            const double Power =
                std::pow(10.0, std::ceil(std::log10(Last - First + Ticks.Step) + 1e-9));
            const double Base = std::floor(First / Power) * Power;
            if (std::isfinite(Base) && Base != 0.0 && Last - Base < 1e4 * Ticks.Step) Offset = Base;
        }
        const double Rest = std::max(std::fabs(First - Offset), std::fabs(Last - Offset));
        // Up to seven digits stand in full: 512000 and 4131000 read as they are.
        if (Rest >= 1e7 || (Rest > 0.0 && Rest < 1e-3))
            Exponent = int(std::floor(std::log10(Rest)));
    }
    const double Scale = std::pow(10.0, -Exponent);
    for (int k = 0; k < Ticks.Count; ++k) {
        const double V =
            Offset != 0.0 || Exponent != 0 ? (Ticks.At(k) - Offset) * Scale : Ticks.At(k);
        Result.Values.push_back(WithMinus(TickLabel(V, Ticks.Step * Scale)));
    }
    // Built by appending: GCC 12 misreads a sum of literals and strings here as an overlap.
    if (Exponent != 0) {
        Result.Note.append("\xc3\x97");
        Result.Note.append(WithMinus(std::to_string(Exponent).insert(0, "1e")));
    }
    if (Offset != 0.0) {
        if (!Result.Note.empty()) Result.Note.push_back(' ');
        if (Offset > 0) Result.Note.push_back('+');
        Result.Note.append(WithMinus(Compact(Offset)));
    }
    return Result;
}

} // namespace wireplot::scenes
