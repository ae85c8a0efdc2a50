// A program's entry point without Qt: the command line, --help, --version and --export here;
// the window and the printed page in the program's Qt executable, started in its place.
#pragma once

#include "cli/command_line.h"

#include <string>

namespace wireplot::cli {

/// Runs the command line; returns the exit code, or replaces the process with the program's
/// Qt executable (Program.Name + "-window") for the window and --print-to.
int RunLauncher(int Argc, char** Argv, const TProgram& Program);

/// Where the Qt executable Name lies: beside this executable, or in ../libexec/<program>/;
/// empty when it is in neither.
std::string FindCompanion(const std::string& ProgramName, const std::string& Name);

} // namespace wireplot::cli
