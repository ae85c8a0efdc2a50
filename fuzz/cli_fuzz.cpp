// Any bytes as a command line: NUL bytes split the arguments. Parsing either refuses with a
// usage error or yields a command whose promises hold; nothing else may come out.
#include "cli/command_line.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace wireplot;

namespace {

void Check(bool Condition) {
    if (!Condition) __builtin_trap();
}

bool EndsWith(const std::string& Text, std::string_view Tail) {
    if (Text.size() < Tail.size()) return false;
    std::string End = Text.substr(Text.size() - Tail.size());
    for (char& C : End)
        if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
    return End == Tail;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    // A program with options of its own, as the surface viewer has.
    static const cli::TProgram Program = [] {
        cli::TProgram P;
        P.Name = "crestoma";
        P.Title = "CRESTOMA";
        P.Width = P.Height = 400;
        P.Options = {{"function", "EXPR", ""}, {"data", "FILE", ""}, {"grid", "N", ""}};
        return P;
    }();
    std::vector<std::string> Words = fuzzsupport::CommandLine(Data, Size);
    std::vector<char*> Arguments;
    for (std::string& Word : Words)
        Arguments.push_back(Word.data());

    try {
        const cli::TCommand Command = cli::Parse(Arguments, Program);
        if (Command.Help || Command.Version) return 0;
        Check(Command.Width >= 1 && Command.Width <= 32767);
        Check(Command.Height >= 1 && Command.Height <= 32767);
        if (Command.Export)
            Check(EndsWith(*Command.Export, ".png") || EndsWith(*Command.Export, ".svg") ||
                  EndsWith(*Command.Export, ".pdf"));
        if (Command.PrintTo) Check(EndsWith(*Command.PrintTo, ".pdf"));
        Check(Command.ShowsWindow() == (!Command.Export && !Command.PrintTo));
        if (Command.Export && !Command.PrintTo) Check(Command.QtOptions.empty());
    } catch (const cli::EUsage& Error) {
        Check(*Error.what() != '\0');
    }
    return 0;
}
