// ORBIVANT on the command line: its name, texts, picture size and picture, without Qt.
#pragma once

#include "cli/command_line.h"

namespace wireplot::orbivant {

cli::TProgram Program();

} // namespace wireplot::orbivant
