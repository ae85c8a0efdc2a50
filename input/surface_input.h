// The surface viewer's input: heights from a formula z = f(x, y) or from a file of heights, and
// their fitting into the built-in surface's box.
//
// Conventions, once for the whole header:
// - The grid of heights is the scene's THeightGrid (scenes/surface.h), its conventions there.
// - A gap is NaN: a point where the formula is undefined or not finite, or a NaN or infinity
//   in a file. Every other height is finite.
// - Bad input throws TInputError (the caller's exit code 2); a file that cannot be opened or
//   read throws TReadError (exit code 1). Each message is one line without a trailing newline.
#pragma once

#include "scenes/surface.h"
#include "scenes/surface_picture.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scenes {

/// Points a side of a grid, both ends included.
inline constexpr int MinGridSide = 2;
inline constexpr int MaxGridSide = 4000;
/// The built-in surface's sampling, and a formula's unless told otherwise.
inline constexpr int DefaultGridSide = GridPoints;

/// Bad input: a formula, the content of a file of heights, a grid or a range (exit code 2).
class TInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A file of heights that cannot be opened or read (exit code 1).
class TReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// How many points a formula is sampled at: Columns along x, Rows along y.
struct TGridSize {
    int Columns = DefaultGridSide;
    int Rows = DefaultGridSide;
};

/// The area a grid covers: x from X0 to X1, y from Y0 to Y1; finite, X0 < X1, Y0 < Y1.
struct TRange {
    double X0 = -2.0;
    double X1 = 2.0;
    double Y0 = -2.0;
    double Y1 = 2.0;
};

/// "N" (N x N) or "NxM" (N along x, M along y), each side 2..4000.
TGridSize ParseGridSize(std::string_view Text);
/// "X0:X1,Y0:Y1" with finite numbers, X0 < X1 and Y0 < Y1.
TRange ParseRange(std::string_view Text);
/// Throws TInputError unless each side is 2..4000.
void CheckGridSize(TGridSize Size);
/// Throws TInputError unless the range is finite, X0 < X1, Y0 < Y1 and the widths are finite.
void CheckRange(TRange Range);

/// A grid of Size points over Range, Height(i, j) at column i (x) and row j (y); a height that
/// is not finite becomes a gap. Throws TInputError for a size or range out of bounds.
template <class THeight> THeightGrid MakeGrid(TGridSize Size, TRange Range, THeight&& Height) {
    CheckGridSize(Size);
    CheckRange(Range);
    THeightGrid Grid{Size.Columns, Size.Rows, Range.X0, Range.X1, Range.Y0, Range.Y1, {}};
    Grid.Z.resize(static_cast<std::size_t>(Size.Columns) * static_cast<std::size_t>(Size.Rows));
    for (int j = 0; j < Size.Rows; ++j)
        for (int i = 0; i < Size.Columns; ++i) {
            const double Z = Height(i, j);
            Grid.At(i, j) = std::isfinite(Z) ? Z : std::numeric_limits<double>::quiet_NaN();
        }
    return Grid;
}

/// The first and last coordinate of an axis of Points grid points, from Values: the Points
/// coordinates, increasing and evenly spaced, or two numbers (first, last). Axis names it in
/// messages. Throws TInputError.
std::array<double, 2> AxisExtent(std::span<const double> Values, int Points, std::string_view Axis);

/// A formula z = f(x, y), compiled once and evaluated at any number of points.
///
/// The language: numbers, the variables x and y, the constants pi, _pi and _e; + - * / and ^
/// (power, right-associative), unary minus, parentheses; comparisons (< <= > >= == !=), && ||
/// and the choice c ? a : b; the functions sin cos tan asin acos atan atan2(y, x) sinh cosh tanh
/// asinh acosh atanh exp log (natural) ln log2 log10 sqrt abs sign rint floor ceil pow(a, b)
/// hypot(a, b) mod(a, b) (remainder with the sign of a), min max sum avg (any number of
/// arguments). Assignments and more than one result are refused.
class TFormula {
public:
    /// Compiles Text; throws TInputError naming the fault and where it is (character 1 is the
    /// first of Text).
    explicit TFormula(std::string_view Text);
    ~TFormula();
    TFormula(TFormula&&) noexcept;
    TFormula& operator=(TFormula&&) noexcept;
    TFormula(const TFormula&) = delete;
    TFormula& operator=(const TFormula&) = delete;

    /// The formula as given.
    const std::string& Text() const;
    /// f(x, y); NaN where the result is undefined or not finite.
    double operator()(double X, double Y) const;
    /// f over a grid of Size points covering Range, one row (one y) at a time, AfterRow called
    /// after each; the calls may come back in here (on any formula) from AfterRow. Throws
    /// TInputError for a size or range out of bounds.
    THeightGrid Sample(TGridSize Size, TRange Range,
                       const std::function<void()>& AfterRow = {}) const;

private:
    struct TCompiled;
    std::unique_ptr<TCompiled> Compiled;
};

/// How a file lays its heights out.
enum class TLayout : std::uint8_t {
    Matrix,  ///< one row of heights (one y) a line
    Columns, ///< one point "x y z" a line, the points on a regular grid in any order
};

/// A file of heights as read: the grid, its layout, and the names that a header line gives
/// x, y and z (empty without one).
struct THeightTable {
    THeightGrid Grid;
    TLayout Layout = TLayout::Matrix;
    std::array<std::string, 3> Names;
};

/// Reads a file of heights in either layout, told apart by the file itself.
///
/// Common to both: numbers separated by spaces, tabs or commas (a comma between two numbers
/// only); `#` starts a comment to the end of the line; blank lines and comment lines are
/// skipped; "nan" and "inf" give gaps. Name is how messages call the source.
///
/// Matrix: one row (one y) per line, the first line at y = Y0 of Range (default -2..2 both
/// ways); every row the same length, at least 2 x 2 and at most 4000 x 4000. A row of at
/// most 4000 numbers and the grid itself are held; a longer row or more rows are refused as
/// they stream by; no line is ever held whole.
///
/// Columns: three numbers x y z a line, recognised by a first line of three names (x y z, or
/// any others: they name the axes), or, without one, by every line holding three numbers with
/// each x value and each y value on two lines or more on average (which a matrix of three
/// columns of measured heights is not). The distinct x values must lie on one evenly spaced
/// grid, and the y values on another; a grid point without a line is a gap. Refused: a point
/// off the grid, a point given twice, a line of another length, x or y not finite, a Range
/// (the points carry their own coordinates), more than 4000 values a side.
THeightTable ReadTable(std::istream& In, std::string_view Name,
                       std::optional<TRange> Range = std::nullopt);
/// ReadTable on a file, or on standard input for "-" (named "standard input").
THeightTable ReadTableFile(const std::string& Path, std::optional<TRange> Range = std::nullopt);
/// The grid of ReadTable.
THeightGrid ReadHeights(std::istream& In, std::string_view Name,
                        std::optional<TRange> Range = std::nullopt);
/// The grid of ReadTableFile.
THeightGrid ReadHeightsFile(const std::string& Path, std::optional<TRange> Range = std::nullopt);

/// The surface a program shows: the built-in one, a formula sampled on a grid over a range, or
/// heights read from a file; any but the built-in fitted into the built-in surface's box. Cheap
/// to copy: copies share the formula and the heights.
class TSurfaceSource {
public:
    /// The built-in surface.
    TSurfaceSource() = default;
    /// Formula at Size points over Range; throws TInputError for a size or range out of bounds.
    TSurfaceSource(TFormula Formula, TGridSize Size, TRange Range);
    /// Heights read from a file, fitted into the box here; Name is the file's name, AxisNames
    /// what its header calls x, y and z. Throws TInputError when no height is finite.
    TSurfaceSource(THeightGrid Heights, std::string Name,
                   std::array<std::string, 3> AxisNames = {});

    bool BuiltIn() const { return !Formula_ && !Heights_; }
    /// The formula, for a surface given by one; null otherwise.
    const TFormula* Formula() const { return Formula_.get(); }
    /// How the surface is called: the formula as given, or the file's name; empty for the
    /// built-in surface.
    const std::string& Name() const { return Name_; }
    /// The names of x, y and z from a file's header; empty strings otherwise.
    const std::array<std::string, 3>& AxisNames() const { return AxisNames_; }
    /// What a picture calls the surface by default: "z = " and the formula, or the file's
    /// name; empty for the built-in surface.
    std::string Title() const;
    /// The heights as drawn: a file's are held and shared; the built-in's and a formula's are
    /// computed afresh, ColumnDone running after each line of constant y. Throws TInputError
    /// when a formula has no finite height on its grid.
    std::shared_ptr<const THeightGrid> Heights(const THook& ColumnDone = {}) const;
    /// The heights as drawn with the box that tells where their data was (Heights' sharing).
    std::shared_ptr<const TFittedSurface> Fitted(const THook& ColumnDone = {}) const;
    /// The four views on Canvas: the heights first (ColumnDone between their lines), then the
    /// mesh (LineDone after each of its lines; ColumnDone also while a view drawn on another
    /// thread is awaited). The built-in surface is drawn as DrawSurface draws it. Throws
    /// TInputError, before anything is drawn, when no height is finite.
    void Draw(kernel::TCanvas& Canvas, const TSurfaceHooks& Hooks = {}) const;
    /// The picture Style asks for on Canvas (DrawSurfacePicture), the heights computed first.
    void Draw(kernel::TFigureCanvas& Canvas, const TSurfaceStyle& Style,
              const TSurfaceHooks& Hooks = {}) const;

private:
    // A formula's heights, fitted; Heights_ for a file.
    TFittedSurface Sampled(const THook& ColumnDone) const;

    std::shared_ptr<const TFormula> Formula_;
    TGridSize Size_;
    TRange Range_;
    std::shared_ptr<const TFittedSurface> Heights_;
    std::string Name_;
    std::array<std::string, 3> AxisNames_;
};

} // namespace scenes
