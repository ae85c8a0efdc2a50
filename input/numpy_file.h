// NumPy's files of arrays: one array (.npy), or a zip archive of them (.npz), read whole from
// memory with every size checked before it is used.
#pragma once

#include "input/height_file.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace wireplot::input {

/// The most bytes of a NumPy file read: the largest grid of 8-byte numbers, its coordinates
/// and the headers, with room for other arrays beside them in an archive.
inline constexpr std::size_t MaxNumpyBytes = std::size_t{512} << 20;

/// Whether Start, a file's first bytes (6 at least), begins a .npy file or a zip archive.
bool LooksLikeNumpy(std::span<const unsigned char> Start);

/// The heights in Bytes, a .npy file (a 2-D array, rows along y) or a .npz archive (its array
/// "z", else the first 2-D array other than "x" and "y"; "x" and "y", when there, its 1-D
/// coordinates: every one, evenly spaced, or the first and the last). Numbers: floats of 4 or
/// 8 bytes, integers of 1 to 8 bytes, booleans, in either byte order, in C or Fortran order;
/// members stored or deflated. Without coordinates or Range, the matrix lies over its indices
/// as a text matrix does. Throws TInputError, naming Name, for anything else.
THeightTable ReadNumpy(std::span<const unsigned char> Bytes, std::string_view Name,
                       std::optional<TRange> Range = std::nullopt);

} // namespace wireplot::input
