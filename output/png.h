// A raster picture as a PNG file: palette colour type, the fewest bits a pixel that hold the
// palette, fast compression.
#pragma once

#include "output/file.h"
#include "output/raster.h"

namespace output {

/// Encodes Picture into File (not committed); throws EOutput on failure.
void WritePng(const TRasterCanvas& Picture, TSafeFile& File);

} // namespace output
