// CRESTOMA on the command line: its name, texts, picture size, options and picture, without Qt.
#pragma once

#include "cli/command_line.h"
#include "wireplot/plot/picture.h"

namespace wireplot::crestoma {

/// The surface the command line asks for: --function (with --range and --grid) or --data
/// (with --range), else the built-in one. Throws cli::EUsage for bad input (exit code 2),
/// before any file is read, and plot::ERead for a file that cannot be read (exit code 1).
plot::TSurface ChooseSurface(const cli::TCommand& Command);

/// The picture's style the command line asks for (--hidden, --axes, --colour, --title,
/// --view and their opposites), its values checked before any file is read. Throws
/// cli::EUsage for a bad value or a conflict (exit code 2).
plot::TStyle ChooseStyle(const cli::TCommand& Command);

/// The picture the command line asks for: the style checked first, so that a bad value reads
/// no input, then the surface. Throws as ChooseStyle and ChooseSurface do.
plot::TPicture ChoosePicture(const cli::TCommand& Command);

/// CRESTOMA drawing Picture; its own options choose another.
cli::TProgram Program(const plot::TPicture& Picture = plot::TPicture());

} // namespace wireplot::crestoma
