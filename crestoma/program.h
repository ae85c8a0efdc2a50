// CRESTOMA on the command line: its name, texts, picture size, options and picture, without Qt.
#pragma once

#include "cli/command_line.h"
#include "input/surface_input.h"

#include <functional>
#include <string>

namespace crestoma {

/// The surface the command line asks for: --function (with --range and --grid) or --data
/// (with --range), else the built-in one. Throws cli::EUsage for bad input (exit code 2),
/// before any file is read, and scenes::TReadError for a file that cannot be read (exit code 1).
scenes::TSurfaceSource ChooseSurface(const cli::TCommand& Command);

/// The picture's style the command line asks for (--hidden, --axes, --colour, --title,
/// --view and their opposites) for Source, its defaults resolved. Throws cli::EUsage for a
/// bad value or a conflict (exit code 2).
scenes::TSurfaceStyle ChooseStyle(const cli::TCommand& Command,
                                  const scenes::TSurfaceSource& Source);
/// The values of the style options alone, checked before any file is read; throws cli::EUsage.
scenes::TSurfaceRequest StyleRequest(const cli::TCommand& Command);

/// Source's picture in Style on Canvas.
void DrawPicture(kernel::TFigureCanvas& Canvas, const scenes::TSurfaceSource& Source,
                 const scenes::TSurfaceStyle& Style, const scenes::TSurfaceHooks& Hooks = {});

/// What names the surface in a window's title, a print job and a PDF: "3D Surface" for the
/// built-in one, "z = " and the formula, or the file's name without its folders.
std::string SurfaceTitle(const scenes::TSurfaceSource& Source);
/// What names the picture in a window's title, a print job and a PDF: the title at its top
/// when it has one, else SurfaceTitle.
std::string PictureTitle(const scenes::TSurfaceSource& Source, const scenes::TSurfaceStyle& Style);

/// CRESTOMA drawing Source in Style; its own options choose another surface and style.
cli::TProgram Program(const scenes::TSurfaceSource& Source = {},
                      const scenes::TSurfaceStyle& Style = {});

} // namespace crestoma
