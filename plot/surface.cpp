/*
 * Turns ranges, height arrays, coordinates, formulas and files into TSurface values, the immutable
 * handles that a picture is drawn from. Each factory converts the public types to those of input/,
 * builds a plot::TSurfaceSource, which does the last checks, and wraps it in a shared TData that
 * is const from then on. Height arrays all pass through HeightsNamed, so its order of checks holds
 * for the Matrix and coordinate forms too. Work that can meet bad input runs inside Translated.
 */
#include "input/height_file.h"
#include "plot/internal.h"

#include <cmath>
#include <limits>
#include <utility>

namespace wireplot::plot {

EInput::~EInput() = default;
ERead::~ERead() = default;

namespace {

// Copies the ends as they stand: a falling range stays falling, and callers that need it rising
// pass the result to RisingRange.
input::TRange Internal(TRange Range) {
    return {Range.X0, Range.X1, Range.Y0, Range.Y1};
}

// Data is still mutable here and becomes const when the caller moves it into a TSurface. Source is
// built before the call, so if its constructor throws, Data stays null and no surface is made.
TSurface::TData& Make(std::shared_ptr<TSurface::TData>& Data, plot::TSurfaceSource Source) {
    Data = std::make_shared<TSurface::TData>();
    Data->Source = std::move(Source);
    return *Data;
}

} // namespace

TRange ParseRange(std::string_view Text) {
    return Translated([&] {
        const input::TRange R = input::ParseRange(Text);
        return TRange{R.X0, R.X1, R.Y0, R.Y1};
    });
}

TGridSize ParseGridSize(std::string_view Text) {
    return Translated([&] {
        const input::TGridSize Size = input::ParseGridSize(Text);
        return TGridSize{Size.Columns, Size.Rows};
    });
}

// A default TData holds a source with neither formula nor heights, which is the built-in surface;
// Data_ is thus set even here, and BuiltIn and Title can dereference it unchecked.
TSurface::TSurface() : Data_(std::make_shared<const TData>()) {}
TSurface::TSurface(std::shared_ptr<const TData> Data) : Data_(std::move(Data)) {}
TSurface::~TSurface() = default;
TSurface::TSurface(const TSurface&) = default;
TSurface& TSurface::operator=(const TSurface&) = default;

TSurface TSurface::Heights(std::vector<double> Z, int Columns, int Rows, TRange Range,
                           std::string Name) {
    return HeightsNamed(std::move(Z), Columns, Rows, Range, std::move(Name), {});
}

TSurface TSurface::Matrix(std::vector<double> Z, int Columns, int Rows, std::string Name) {
    // Points lie one unit apart: 5 columns and 3 rows span 0 to 4 and 0 to 2. Subtracting 1.0
    // works in doubles, so no int can overflow although the sizes are checked only later, in
    // HeightsNamed.
    return HeightsNamed(std::move(Z), Columns, Rows, TRange{0.0, Columns - 1.0, 0.0, Rows - 1.0},
                        std::move(Name), {"column", "row", ""});
}

TSurface TSurface::HeightsNamed(std::vector<double> Z, int Columns, int Rows, TRange Range,
                                std::string Name, std::array<std::string, 3> AxisNames) {
    return Translated([&] {
        // Must precede the casts to std::size_t below, which would turn a negative side into a
        // huge one.
        input::CheckGridSize({Columns, Rows});
        bool FlipX = false, FlipY = false;
        // The flags record which axes fell: x from 10 to 0 becomes 0 to 10 with FlipX set, and
        // FlipGrid must then mirror the columns so that each height keeps its x.
        const input::TRange Rising = input::RisingRange(Internal(Range), &FlipX, &FlipY);
        input::CheckRange(Rising);
        if (Z.size() != static_cast<std::size_t>(Columns) * static_cast<std::size_t>(Rows))
            throw input::TInputError("z has " + std::to_string(Z.size()) + " heights for " +
                                     std::to_string(Columns) + "x" + std::to_string(Rows) +
                                     " points");
        input::THeightGrid Grid{Columns,   Rows,      Rising.X0,   Rising.X1,
                                Rising.Y0, Rising.Y1, std::move(Z)};
        input::FlipGrid(Grid, FlipX, FlipY);
        // Infinities become NaN before TSurfaceSource measures the heights and looks for a whole
        // cell, so gaps have one form.
        for (double& Height : Grid.Z)
            if (!std::isfinite(Height)) Height = std::numeric_limits<double>::quiet_NaN();
        std::shared_ptr<TData> Data;
        Make(Data, plot::TSurfaceSource(std::move(Grid), std::move(Name), std::move(AxisNames)));
        return TSurface(std::move(Data));
    });
}

TRange GridRange(int Columns, int Rows, std::span<const double> X, std::span<const double> Y) {
    return Translated([&] {
        input::CheckGridSize({Columns, Rows});
        const auto [X0, X1] = input::AxisExtent(X, Columns, "x");
        const auto [Y0, Y1] = input::AxisExtent(Y, Rows, "y");
        return TRange{X0, X1, Y0, Y1};
    });
}

TSurface TSurface::Heights(std::vector<double> Z, int Columns, int Rows, std::span<const double> X,
                           std::span<const double> Y, std::string Name) {
    // GridRange never touches Z, so the order in which the arguments are evaluated does not
    // matter.
    return Heights(std::move(Z), Columns, Rows, GridRange(Columns, Rows, X, Y), std::move(Name));
}

// Nothing is sampled yet: a formula without a finite height is refused only when its heights are
// computed.
TSurface TSurface::Formula(std::string_view Expression, TRange Range, TGridSize Grid) {
    return Translated([&] {
        std::shared_ptr<TData> Data;
        // A formula is the same surface over a falling range.
        Make(Data, plot::TSurfaceSource(input::TFormula(Expression), {Grid.Columns, Grid.Rows},
                                        input::RisingRange(Internal(Range))));
        return TSurface(std::move(Data));
    });
}

char ParseDelimiter(std::string_view Text) {
    return Translated([&] { return input::ParseDelimiter(Text); });
}

char ParseDecimal(std::string_view Text) {
    return Translated([&] { return input::ParseDecimal(Text); });
}

TSurface TSurface::File(const std::string& Path, std::optional<TRange> Range) {
    return File(Path, Range, {});
}

TSurface TSurface::File(const std::string& Path, std::optional<TRange> Range, TTextFormat Format) {
    return Translated([&] {
        std::optional<input::TRange> Area;
        if (Range) Area = Internal(*Range);
        // "data/run.txt" gives "run.txt"; without a slash rfind returns npos, and adding 1 wraps
        // to 0, which keeps the whole path.
        const std::string Name =
            Path == "-" ? std::string("standard input") : Path.substr(Path.rfind('/') + 1);
        input::THeightTable Table =
            input::ReadTableFile(Path, Area, {Format.Delimiter, Format.Decimal});
        std::shared_ptr<TData> Data;
        Make(Data, plot::TSurfaceSource(std::move(Table.Grid), Name, std::move(Table.Names)));
        return TSurface(std::move(Data));
    });
}

bool TSurface::BuiltIn() const {
    return Data_->Source.BuiltIn();
}

std::string TSurface::Title() const {
    return Data_->Source.Title();
}

} // namespace wireplot::plot
