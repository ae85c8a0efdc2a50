// A file of heights, in either of its two layouts: a matrix of heights, or x y z columns.
#pragma once

#include "input/grid.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace wireplot::input {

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

} // namespace wireplot::input
