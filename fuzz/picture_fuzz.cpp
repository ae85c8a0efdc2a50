// Any bytes as the surface viewer's command line, drawn: NUL bytes split the arguments, and the
// word after "--data" is the file's content (written to a file of its own, whose name takes its
// place). The options either come back refused with one line or make a picture that draws, in
// every format, with no other exception and in reasonable time.
#include "crestoma/program.h"
#include "wireplot/output/picture_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace wireplot;

namespace {

void Check(bool Condition) {
    if (!Condition) __builtin_trap();
}

// Large grids are the benchmarks' business: each side is held to this here.
constexpr int MostPoints = 120;
constexpr int Side = 96;

bool SmallGrid(const cli::TCommand& Command) {
    const auto Grid = Command.Value("grid");
    if (!Grid) return true;
    try {
        const plot::TGridSize Size = plot::ParseGridSize(*Grid);
        return Size.Columns <= MostPoints && Size.Rows <= MostPoints;
    } catch (const plot::EInput&) {
        return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const cli::TProgram Program = crestoma::Program();
    static const std::string DataFile = "/tmp/picture_fuzz." + std::to_string(getpid()) + ".txt";
    std::vector<std::string> Words(1, "crestoma");
    Words.emplace_back();
    for (std::size_t i = 0; i < Size; ++i) {
        if (Data[i] == 0)
            Words.emplace_back();
        else
            Words.back().push_back(static_cast<char>(Data[i]));
    }
    for (std::size_t k = 1; k + 1 < Words.size(); ++k)
        if (Words[k] == "--data") {
            std::ofstream(DataFile, std::ios::binary | std::ios::trunc) << Words[k + 1];
            Words[k + 1] = DataFile;
            ++k;
        }
    std::vector<char*> Arguments;
    for (std::string& Word : Words)
        Arguments.push_back(Word.data());

    try {
        const cli::TCommand Command =
            cli::Parse(std::span<char* const>(Arguments.data() + 1, Arguments.size() - 1), Program);
        if (Command.Help || Command.Version || !SmallGrid(Command)) return 0;
        if (const auto Path = Command.Value("data"); Path && *Path != DataFile) return 0;
        plot::TStyle Style = crestoma::ChooseStyle(Command);
        Style.Width = Style.Height = Side;
        const plot::TPicture Picture(crestoma::ChooseSurface(Command), Style);
        for (const auto& Kind : output::PictureKinds) {
            const std::string Bytes = Picture.Bytes(Kind.Kind);
            Check(!Bytes.empty());
        }
    } catch (const cli::EUsage& Error) {
        const std::string Text = Error.what();
        Check(!Text.empty() && Text.find('\n') == std::string::npos);
    } catch (const plot::EInput& Error) {
        // Input that shows itself bad only as it is drawn: a formula without a finite height.
        const std::string Text = Error.what();
        Check(!Text.empty() && Text.find('\n') == std::string::npos);
    } catch (const plot::ERead&) {
    }
    return 0;
}
