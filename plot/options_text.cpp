// Writes what the style options' table says into the files that list them, at build time:
//   options_text man crestoma.1.in crestoma.1       the manual page's options
//   options_text pyi _wireplot.pyi.in _wireplot.pyi the Python keywords' types
// Each input holds its placeholder (@STYLE_OPTIONS@ or @STYLE_KEYWORDS@) on a line of its own;
// the keywords' line keeps its indentation.
#include "wireplot/plot/options.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace plot = wireplot::plot;

namespace {

std::string Manual() {
    std::string Text;
    for (const plot::TStyleOption& Option : plot::StyleOptions())
        if (!Option.Manual.empty()) Text += ".TP\n" + std::string(Option.Manual) + "\n";
    return Text;
}

std::string Keywords(const std::string& Indent) {
    std::string Text;
    const auto Line = [&](std::string_view Name, std::string_view Type) {
        Text += Indent + std::string(Name) + ": Optional[" + std::string(Type) + "] = None,\n";
    };
    for (const plot::TStyleOption& Option : plot::StyleOptions()) {
        std::string Name(Option.Name);
        for (char& C : Name)
            if (C == '-') C = '_';
        Line(Name, Option.PythonType);
        if (!Option.Alias.empty()) Line(Option.Alias, Option.PythonType);
    }
    return Text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: options_text man|pyi IN OUT\n");
        return 2;
    }
    const std::string_view Kind = argv[1];
    const std::string Mark = Kind == "man" ? "@STYLE_OPTIONS@" : "@STYLE_KEYWORDS@";
    std::ifstream In(argv[2]);
    if (!In) {
        std::fprintf(stderr, "options_text: cannot read %s\n", argv[2]);
        return 1;
    }
    std::ostringstream Out;
    bool Found = false;
    for (std::string Line; std::getline(In, Line);) {
        const auto At = Line.find(Mark);
        if (At == std::string::npos) {
            Out << Line << '\n';
            continue;
        }
        Found = true;
        Out << (Kind == "man" ? Manual() : Keywords(Line.substr(0, At)));
    }
    if (!Found) {
        std::fprintf(stderr, "options_text: %s holds no %s\n", argv[2], Mark.c_str());
        return 1;
    }
    std::ofstream File(argv[3], std::ios::binary);
    File << Out.str();
    if (!File.flush()) {
        std::fprintf(stderr, "options_text: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
