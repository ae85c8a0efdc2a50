// The lines of an SVG document as the canvas drew them: what tests compare with a recording.
// Reads what TSvgCanvas writes: <g stroke="#rrggbb"> groups holding <path> elements whose data
// are one absolute move and relative lines ("M x y l dx dy dx dy ..."), and <line> elements.
#pragma once

#include "tests/support/recording_canvas.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace wireplot::testsupport {

namespace svgdetail {

inline kernel::TColor Colour(std::string_view Hex) {
    const unsigned long Rgb = std::strtoul(std::string(Hex.substr(1, 6)).c_str(), nullptr, 16);
    return kernel::TColor((Rgb >> 16) | (Rgb & 0xFF00) | ((Rgb & 0xFF) << 16));
}

inline std::string_view Attribute(std::string_view Element, std::string_view Name) {
    // Appended piece by piece: GCC 12's -Wrestrict misreads a string inserted at the front.
    std::string Key = " ";
    Key += Name;
    Key += "=\"";
    const auto At = Element.find(Key);
    if (At == std::string_view::npos) return {};
    const auto From = At + Key.size();
    return Element.substr(From, Element.find('"', From) - From);
}

} // namespace svgdetail

/// Every line of Document in drawing order, with its stroke colour.
inline std::vector<TCanvasLine> SvgLines(std::string_view Document) {
    std::vector<TCanvasLine> Lines;
    kernel::TColor Group = kernel::clBlack;
    for (std::size_t At = Document.find('<'); At != std::string_view::npos;
         At = Document.find('<', At + 1)) {
        const std::string_view Element = Document.substr(At, Document.find('>', At) - At);
        if (Element.starts_with("<g ") && !svgdetail::Attribute(Element, "stroke").empty()) {
            Group = svgdetail::Colour(svgdetail::Attribute(Element, "stroke"));
        } else if (Element.starts_with("<line ")) {
            const auto Int = [&](std::string_view Name) {
                return std::atoi(std::string(svgdetail::Attribute(Element, Name)).c_str());
            };
            Lines.push_back({Int("x1"), Int("y1"), Int("x2"), Int("y2"),
                             svgdetail::Colour(svgdetail::Attribute(Element, "stroke"))});
        } else if (Element.starts_with("<path ")) {
            const std::string Data(svgdetail::Attribute(Element, "d"));
            const char* P = Data.c_str();
            char* End = nullptr;
            if (*P++ != 'M') continue;
            long X = std::strtol(P, &End, 10);
            long Y = std::strtol(End, &End, 10);
            if (*End++ != 'l') continue;
            while (*End) {
                const long Dx = std::strtol(End, &End, 10);
                const long Dy = std::strtol(End, &End, 10);
                Lines.push_back({int(X), int(Y), int(X + Dx), int(Y + Dy), Group});
                X += Dx, Y += Dy;
            }
        }
    }
    return Lines;
}

} // namespace wireplot::testsupport
