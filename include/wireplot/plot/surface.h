// A surface to draw: heights on a grid, a formula z = f(x, y) sampled on one, a file of heights,
// or the built-in surface z = x y (x^2 - y^2) / (x^2 + y^2).
//
// Conventions, once for the whole header:
// - A grid has Columns points along x and Rows points along y; heights are given x fastest, the
//   height of column i and row j at Z[j * Columns + i]. Each side has 2 to 4000 points.
// - A gap is NaN (any height that is not finite becomes one): no mesh line runs to or from it.
// - Errors are exceptions whose text is one line, as the command line prints it: EInput for
//   input that cannot be drawn (the command line's exit code 2), ERead for a file that cannot
//   be read (exit code 1).
#pragma once

#include "wireplot/plot/export.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wireplot::plot {

/// Input that cannot be drawn: heights, a formula, a grid, a range or a style's value; the
/// text says which and why.
class WIREPLOT_PLOT_EXPORT EInput : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
    ~EInput() override;
};

/// A file of heights that cannot be opened or read.
class WIREPLOT_PLOT_EXPORT ERead : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~ERead() override;
};

/// The area a grid covers: x from X0 to X1, y from Y0 to Y1; finite, X0 != X1, Y0 != Y1.
/// Either end may come first: a grid's first column lies at X0 and its first row at Y0.
struct TRange {
    double X0 = -2.0; ///< where the first column lies
    double X1 = 2.0;  ///< where the last column lies
    double Y0 = -2.0; ///< where the first row lies
    double Y1 = 2.0;  ///< where the last row lies
};

/// How many points a formula is computed at: Columns along x, Rows along y.
struct TGridSize {
    int Columns = 41; ///< points along x, 2 to 4000
    int Rows = 41;    ///< points along y, 2 to 4000
};

/// How a text file of heights separates its fields and writes its decimal mark; 0 for either:
/// decided from the file (never from the locale).
struct TTextFormat {
    char Delimiter = 0; ///< ',', ';', a tab, or ' ' for spaces and tabs
    char Decimal = 0;   ///< '.' or ','
};

/// The command line's --delimiter: "," ";" "tab" or "space"; throws EInput otherwise.
WIREPLOT_PLOT_EXPORT char ParseDelimiter(std::string_view Text);
/// The command line's --decimal: "." or ","; throws EInput otherwise.
WIREPLOT_PLOT_EXPORT char ParseDecimal(std::string_view Text);

/// "X0:X1,Y0:Y1" with finite numbers, X0 != X1 and Y0 != Y1, either end first; throws
/// EInput as the command line's --range does.
WIREPLOT_PLOT_EXPORT TRange ParseRange(std::string_view Text);
/// "N" (N x N) or "NxM" (N along x, M along y), each side 2 to 4000; throws EInput as the
/// command line's --grid does.
WIREPLOT_PLOT_EXPORT TGridSize ParseGridSize(std::string_view Text);

/// The range of a grid of Columns x Rows points whose coordinates are X and Y: each the grid's
/// coordinates along its axis, evenly spaced and increasing (a hundredth of a step off is
/// still on the grid), or two numbers (first, last). Throws EInput for a size out of bounds
/// (each side 2 to 4000) or coordinates that are none of those.
WIREPLOT_PLOT_EXPORT TRange GridRange(int Columns, int Rows, std::span<const double> X,
                                      std::span<const double> Y);

/// A surface, ready to draw: its heights checked (a file's read, a formula's compiled). Cheap
/// to copy: copies share the heights and the formula.
class WIREPLOT_PLOT_EXPORT TSurface {
public:
    /// The built-in surface on 41 x 41 points over -2..2 x -2..2.
    TSurface();
    ~TSurface();
    /// A copy shares the heights and the formula.
    ///@{
    TSurface(const TSurface&);
    TSurface& operator=(const TSurface&);
    ///@}

    /// The heights Z of a grid of Columns x Rows points (x fastest) over Range, whose ends may
    /// come in either order: a falling axis has its first column or row at its first end, so
    /// a north-up raster needs no flipping. Name is what
    /// the picture is titled by default. Throws EInput for a size or range out of bounds, a
    /// count of heights other than Columns x Rows, or no finite height.
    static TSurface Heights(std::vector<double> Z, int Columns, int Rows, TRange Range = {},
                            std::string Name = "surface");
    /// The heights Z of a grid of Columns x Rows points (x fastest) over their indices: column
    /// i at x = i, row j at y = j, the axes named "column" and "row", as a file's matrix
    /// without a range. Throws EInput as Heights does.
    static TSurface Matrix(std::vector<double> Z, int Columns, int Rows,
                           std::string Name = "surface");
    /// The heights Z of a grid of Columns x Rows points (x fastest) over the coordinates X and
    /// Y (GridRange). Throws EInput as GridRange and Heights over a range do.
    static TSurface Heights(std::vector<double> Z, int Columns, int Rows, std::span<const double> X,
                            std::span<const double> Y, std::string Name = "surface");
    /// z = Expression, a formula in x and y such as "sin(x) * cos(y)", computed at Grid points
    /// over Range (either end first) when drawn. Throws EInput naming the fault and where it is
    /// (character 1 is the first), or for a grid or range out of bounds.
    static TSurface Formula(std::string_view Expression, TRange Range = {}, TGridSize Grid = {});
    /// The heights in the file Path ("-" for standard input): a matrix, one row of numbers
    /// (one y) a line over Range (over its indices when none: columns 0..n-1 along x, rows
    /// 0..m-1 along y); or x y z columns, one point a line on a regular grid, whose header
    /// line may name the axes; or a NumPy .npy or .npz file of heights. Throws EInput for
    /// content that is no such file, ERead when the file cannot be opened or read.
    static TSurface File(const std::string& Path, std::optional<TRange> Range = std::nullopt);
    /// File, with the text file's separator and decimal mark as Format says.
    static TSurface File(const std::string& Path, std::optional<TRange> Range, TTextFormat Format);

    /// True for the built-in surface.
    bool BuiltIn() const;
    /// What a picture is titled by default: "z = " and the formula, the heights' name, or the
    /// file's name without its folders; empty for the built-in surface.
    std::string Title() const;

    struct TData;

private:
    explicit TSurface(std::shared_ptr<const TData> Data);
    // Heights, its axes named by AxisNames (empty: x, y and z).
    static TSurface HeightsNamed(std::vector<double> Z, int Columns, int Rows, TRange Range,
                                 std::string Name, std::array<std::string, 3> AxisNames);
    std::shared_ptr<const TData> Data_;
    friend const std::shared_ptr<const TData>& Shared(const TSurface& Surface);
};

} // namespace wireplot::plot
