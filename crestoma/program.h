// CRESTOMA on the command line: its name, texts, picture size, options and picture, without Qt.
#pragma once

#include "cli/command_line.h"
#include "input/surface_input.h"

#include <string>

namespace crestoma {

/// The surface the command line asks for: --function (with --range and --grid) or --data
/// (with --range), else the built-in one. Throws cli::EUsage for bad input (exit code 2),
/// before any file is read, and scenes::TReadError for a file that cannot be read (exit code 1).
scenes::TSurfaceSource ChooseSurface(const cli::TCommand& Command);

/// What names the surface in a window's title, a print job and a PDF: "3D Surface" for the
/// built-in one, "z = " and the formula, or the file's name without its folders.
std::string SurfaceTitle(const scenes::TSurfaceSource& Source);

/// CRESTOMA drawing Source; its own options choose another surface.
cli::TProgram Program(const scenes::TSurfaceSource& Source = {});

} // namespace crestoma
