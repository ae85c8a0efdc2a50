// A TrueType face cut down to the glyphs a document shows, for embedding.
#pragma once

#include "output/font.h"

#include <string>
#include <vector>

namespace wireplot::output {

/// A TrueType font file of Font's outlines for the glyphs marked in Used (indices into the
/// face), the glyphs those are built of and glyph 0, each at its own index; every other glyph
/// is left empty. Empty when the face holds no TrueType outlines or its tables do not read.
std::string SubsetFont(const TFont& Font, const std::vector<bool>& Used);

} // namespace wireplot::output
