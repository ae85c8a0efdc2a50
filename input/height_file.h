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

/// A file of heights as read: the grid, its layout, and the names of x, y and z: those a header
/// line gives, "column" and "row" for a matrix over its indices, empty otherwise.
struct THeightTable {
    THeightGrid Grid;
    TLayout Layout = TLayout::Matrix;
    std::array<std::string, 3> Names;
};

/// How the fields of a text file are separated and how its numbers write their decimal mark;
/// 0 for either: decided from the file.
struct TTextFormat {
    char Delimiter = 0; ///< ',', ';', '\t', or ' ' for spaces and tabs
    char Decimal = 0;   ///< '.' or ','
};

/// "," ";" "tab" or "space" (also the characters themselves); throws TInputError otherwise.
char ParseDelimiter(std::string_view Text);
/// "." or ","; throws TInputError otherwise.
char ParseDecimal(std::string_view Text);

/// Reads a file of heights in either layout, told apart by the file itself.
///
/// Common to both: numbers separated by spaces, tabs, commas or semicolons; `#` starts a
/// comment to the end of the line; blank lines and comment lines are skipped. The separator
/// and the decimal mark are decided from the first line that is not a comment, never from the
/// locale: a semicolon there makes semicolons the separators and a comma inside a number its
/// decimal mark ("1,5;2,5"); so does a comma between digits on a line whose fields are
/// separated by tabs; on a line whose fields are separated by spaces such a comma cannot be
/// told apart from a separator, and the file is refused unless Format says which it is;
/// otherwise a comma separates, as blanks do. Gaps: "nan", "inf", "NA", "N/A", "null", "-"
/// (any case), and an empty field between two separators or at the end of a line.
///
/// Row labels: a first line whose first field is empty (",a,b" or ",0,1", as data frames
/// write their index) is a header over a first column of row labels or an index; so is a
/// first field that is a word before numbers, on the first line or on the one under a header
/// ("north,1,2"). Such a first column is skipped on every line, whatever it holds; the header
/// names a matrix's columns (its names are not used) unless it names three and the rows are
/// points as a file without a header shows them: then x y z.
///
/// Matrix: one row (one y) per line, the first line at y = Y0 of Range; without a Range over
/// its indices, column i at x = i and row j at y = j, the axes named "column" and "row"; every
/// row the same length, at least 2 x 2 and at most 4000 x 4000. A row of at most 4000 numbers
/// and the grid itself are held; a longer row or more rows are refused as they stream by; no
/// line is ever held whole.
///
/// Columns: three numbers x y z a line, recognised by a first line of three names (x y z, or
/// any others: they name the axes), or, without one, by every line holding three numbers with
/// each x value and each y value on two lines or more on average (which a matrix of three
/// columns of measured heights is not). The distinct x values must lie on one evenly spaced
/// grid, and the y values on another; a grid point without a line is a gap. Refused: a point
/// off the grid, a point given twice, a line of another length, x or y not finite, a Range
/// (the points carry their own coordinates), more than 4000 values a side.
THeightTable ReadTable(std::istream& In, std::string_view Name,
                       std::optional<TRange> Range = std::nullopt, TTextFormat Format = {});
/// ReadTable on a file, or on standard input for "-" (named "standard input"). A file that
/// begins as NumPy's files do is read by ReadNumpy instead (Format unused).
THeightTable ReadTableFile(const std::string& Path, std::optional<TRange> Range = std::nullopt,
                           TTextFormat Format = {});
/// The grid of ReadTable.
THeightGrid ReadHeights(std::istream& In, std::string_view Name,
                        std::optional<TRange> Range = std::nullopt);
/// The grid of ReadTableFile.
THeightGrid ReadHeightsFile(const std::string& Path, std::optional<TRange> Range = std::nullopt);

} // namespace wireplot::input
