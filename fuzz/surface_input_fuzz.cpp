// Any bytes into the surface input: the first byte picks the way in (a file of heights, a table
// or NumPy's; a formula; or a grid and range), the rest is the input. Only TInputError may come
// out, and what comes in keeps the grid's promises: finite heights or gaps, fitted into the box.
#include "input/numpy_file.h"
#include "input/surface_input.h"
#include "scenes/surface.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using namespace wireplot::input;
using namespace wireplot::scenes;

void Check(bool Condition) {
    if (!Condition) __builtin_trap();
}

void CheckGrid(THeightGrid& Grid) {
    Check(Grid.Columns >= MinGridSide && Grid.Columns <= MaxGridSide);
    Check(Grid.Rows >= MinGridSide && Grid.Rows <= MaxGridSide);
    Check(Grid.Z.size() == static_cast<std::size_t>(Grid.Columns) * Grid.Rows);
    for (const double Z : Grid.Z)
        Check(IsGap(Z) || std::isfinite(Z));
    FitIntoBuiltInBox(Grid);
    const THeightRange Box = BuiltInHeightRange();
    const THeightRange Fitted = HeightRange(Grid);
    if (!Fitted.Empty) Check(Fitted.Min >= Box.Min * 1.000001 && Fitted.Max <= Box.Max * 1.000001);
}

// A file of heights: NumPy's when it begins as one, else a table.
void ReadFile(std::string_view Input) {
    const std::span<const unsigned char> Bytes(reinterpret_cast<const unsigned char*>(Input.data()),
                                               Input.size());
    if (LooksLikeNumpy(Bytes)) {
        THeightTable Table = ReadNumpy(Bytes, "fuzz");
        CheckGrid(Table.Grid);
        return;
    }
    std::istringstream In{std::string(Input)};
    THeightGrid Grid = ReadHeights(In, "fuzz");
    CheckGrid(Grid);
}

void Formula(std::string_view Input) {
    const TFormula F(Input);
    THeightGrid Grid = F.Sample({3, 3}, {});
    CheckGrid(Grid);
    for (const double X : {0.0, -1e308, 1e-310})
        Check(IsGap(F(X, -X)) || std::isfinite(F(X, -X)));
}

void GridAndRange(std::string_view Input) {
    const std::size_t Line = Input.find('\n');
    const TGridSize Size = ParseGridSize(Input.substr(0, Line));
    Check(Size.Columns >= MinGridSide && Size.Rows <= MaxGridSide);
    if (Line == std::string_view::npos) return;
    // Either end may come first; made rising, the range is one a grid can cover.
    const TRange Range = RisingRange(ParseRange(Input.substr(Line + 1)));
    Check(Range.X0 < Range.X1 && Range.Y0 < Range.Y1);
    CheckRange(Range);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) return 0;
    const std::string_view Input(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    try {
        switch (Data[0] % 3) {
        case 0:
            ReadFile(Input);
            break;
        case 1:
            Formula(Input);
            break;
        default:
            GridAndRange(Input);
            break;
        }
    } catch (const TInputError&) {
    }
    return 0;
}
