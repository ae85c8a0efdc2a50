// A raster picture as a PNG file, fast compression: a palette of the fewest bits a pixel that
// hold it, or 8-bit RGB for a picture of more than 256 colours; or, for a picture on no paper,
// 8-bit RGBA.
#pragma once

#include "wireplot/output/export.h"
#include "wireplot/output/file.h"
#include "wireplot/output/raster.h"

#include <string>

namespace wireplot::output {

/// Encodes Picture into File (not committed); throws EOutput on failure. A Dpi above 0 is
/// recorded as the picture's resolution (pixels a metre, rounded); 0 records none.
WIREPLOT_OUTPUT_EXPORT void WritePng(const TRasterCanvas& Picture, TSafeFile& File,
                                     double Dpi = 0.0);
/// The same PNG file as bytes in memory; throws EOutput when it cannot be encoded.
WIREPLOT_OUTPUT_EXPORT std::string PngBytes(const TRasterCanvas& Picture, double Dpi = 0.0);

/// The picture drawn twice, the same but for its paper, once on black and once on white (each
/// clearing with its paper as well), as one picture on no paper: each pixel's coverage is what
/// tells the two apart, its colour what covers it (straight alpha, so a smoothed edge keeps its
/// own colour and takes no fringe from either paper). Pictures of unequal sizes throw
/// std::invalid_argument. Dpi as for WritePng.
WIREPLOT_OUTPUT_EXPORT void WriteTransparentPng(const TRasterCanvas& OnBlack,
                                                const TRasterCanvas& OnWhite, TSafeFile& File,
                                                double Dpi = 0.0);
/// The same PNG file as bytes in memory.
WIREPLOT_OUTPUT_EXPORT std::string
TransparentPngBytes(const TRasterCanvas& OnBlack, const TRasterCanvas& OnWhite, double Dpi = 0.0);

} // namespace wireplot::output
