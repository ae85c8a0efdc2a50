// A raster picture as a PNG file, fast compression: a palette of the fewest bits a pixel that
// hold it, or 8-bit RGB for a picture of more than 256 colours.
#pragma once

#include "output/file.h"
#include "output/raster.h"

namespace output {

/// Encodes Picture into File (not committed); throws EOutput on failure.
void WritePng(const TRasterCanvas& Picture, TSafeFile& File);

} // namespace output
