// Any bytes as CRESTOMA's command line (NUL bytes split the arguments), every option of it, the
// value of --data standing for the file's contents: the picture it asks for is drawn as the
// bytes of the file --export names (--print-to: a PDF), or for the window on a canvas that
// checks where each line, fill and text lands. Formulas are computed on small grids and
// pictures kept small, so that many run a second. Only a usage error may come out (bad input,
// or a file that cannot be read); each file is whole.
#include "cli/command_line.h"
#include "crestoma/program.h"
#include "fuzz_support.h"
#include "wireplot/output/picture_file.h"
#include "wireplot/plot/style.h"
#include "wireplot/plot/surface.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

using namespace wireplot;
using wireplot::fuzzsupport::Check;

namespace {

// Takes what is drawn; checks that lines, fills and rectangles stay on the picture.
class TCheckingCanvas final : public kernel::TFigureCanvas {
public:
    TCheckingCanvas(int Width, int Height) : Width_(Width), Height_(Height) {}
    kernel::TRect ClipRect() const override { return {0, 0, Width_, Height_}; }
    void MoveTo(int X, int Y) override { Point(X, Y, "move"); }
    void LineTo(int X, int Y) override { Point(X, Y, "line"); }
    void FillRect(const kernel::TRect& R) override {
        Check(R.Left >= 0 && R.Top >= 0 && R.Right <= Width_ && R.Bottom <= Height_,
              "a rectangle outside the picture");
    }
    void TextOut(int, int, std::string_view, kernel::TAnchor, int Size) override {
        Check(Size >= 1, "a text of no size written");
    }
    kernel::TTextSize TextExtent(std::string_view Text, int Size) const override {
        // Half an em a byte: a text of many marks measures wide.
        if (Text.empty() || Size < 1) return {};
        const long long Width = static_cast<long long>(Text.size()) * std::min(Size, 2048) / 2;
        return {static_cast<int>(std::min<long long>(Width, INT_MAX / 4)), Size + Size / 4};
    }
    void Polygon(std::span<const kernel::TPoint> Points) override {
        for (const kernel::TPoint& P : Points)
            Point(P.X, P.Y, "polygon");
    }

private:
    // Pixels of lines lie inside; a polygon's corners may lie on the far edges.
    void Point(int X, int Y, const char* What) {
        Check(X >= 0 && Y >= 0 && X <= Width_ && Y <= Height_, "drawn outside the picture", What);
    }
    int Width_, Height_;
};

// The largest picture drawn, in pixels, and the largest formula grid's side.
constexpr long long MaxPixels = 400LL * 400;
constexpr int MaxFormulaSide = 12;

const std::string& DataPath() {
    static const std::string Path = "/tmp/picture_fuzz." + std::to_string(getpid()) + ".txt";
    return Path;
}

void Checked(output::TPictureKind Kind, const std::string& Bytes, int Width, int Height) {
    switch (Kind) {
    case output::TPictureKind::Png:
        return fuzzsupport::CheckPng(Bytes, Width, Height);
    case output::TPictureKind::Svg:
        return fuzzsupport::CheckSvg(Bytes);
    case output::TPictureKind::Pdf:
        return fuzzsupport::CheckPdf(Bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::cout.rdbuf(nullptr);
    plot::SetThreads(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const cli::TProgram Program = crestoma::Program();
    std::vector<std::string> Words = fuzzsupport::CommandLine(Data, Size);
    std::vector<char*> Arguments;
    for (std::string& Word : Words)
        Arguments.push_back(Word.data());

    try {
        cli::TCommand Command = cli::Parse(Arguments, Program);
        if (Command.Help || Command.Version) return 0;
        if (static_cast<long long>(Command.Width) * Command.Height > MaxPixels) return 0;
        // An export without --size is the window's 400 x 400: smaller here.
        if (Command.Export && std::find(Words.begin(), Words.end(), "--size") == Words.end())
            Command.Width = Command.Height = 96;
        if (const auto Grid = Command.Value("grid")) {
            try {
                const plot::TGridSize Side = plot::ParseGridSize(*Grid);
                if (Side.Columns > MaxFormulaSide || Side.Rows > MaxFormulaSide) return 0;
            } catch (const plot::EInput&) {
            }
        } else if (Command.Value("function")) {
            // The default grid is 41 a side: smaller here.
            Command.Values["grid"] = "7x5";
        }
        if (const auto Contents = Command.Value("data")) {
            std::ofstream(DataPath(), std::ios::binary | std::ios::trunc) << *Contents;
            Command.Values["data"] = DataPath();
        }
        const cli::TProgram Taken = cli::TakeOptions(Command, Program);
        if (Command.Export) {
            const output::TPictureKind Kind = *output::PictureKindOf(*Command.Export);
            const std::string Bytes = output::PictureBytes(
                Kind, {Command.Width, Command.Height, Taken.DocumentName, Taken.Title},
                Taken.DrawPicture);
            Checked(Kind, Bytes, Command.Width, Command.Height);
        } else if (Command.PrintTo) {
            Checked(output::TPictureKind::Pdf,
                    output::PictureBytes(
                        output::TPictureKind::Pdf,
                        {Program.Width, Program.Height, Taken.DocumentName, Taken.Title},
                        Taken.DrawPicture),
                    Program.Width, Program.Height);
        } else {
            TCheckingCanvas Canvas(Program.Width, Program.Height);
            Taken.DrawPicture(Canvas);
        }
    } catch (const cli::EUsage& Error) {
        Check(*Error.what() != '\0', "an empty usage error");
    } catch (const plot::ERead& Error) {
        Check(*Error.what() != '\0', "an empty read error");
    }
    return 0;
}
