// Headless export: the picture drawn into a PNG, SVG or PDF file.
#pragma once

#include "cli/command_line.h"

#include <string>

namespace cli {

/// Draws Program's picture at Width x Height into Path, whose name ends in .png, .svg or .pdf
/// (any case). Throws output::EOutput, or std::runtime_error when the picture does not fit
/// in memory.
void ExportPicture(const TProgram& Program, const std::string& Path, int Width, int Height);

} // namespace cli
