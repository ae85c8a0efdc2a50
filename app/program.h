// The Qt side of a program: its window, or its printed page written to a file (--print-to).
// The program's launcher (cli/launcher.h) starts it with the user's command line.
#pragma once

#include "cli/command_line.h"
#include "wireplot/kernel/figure.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace wireplot::app {

struct TProgramInfo {
    cli::TProgram Program; ///< name, texts and picture size, as the launcher has them
    QString IconPath;      ///< resource path of the program's icon
    /// Draws the printed page on the page's canvas.
    std::function<void(kernel::TFigureCanvas&)> DrawPage;
    /// Builds the main window (its creation handler included).
    std::function<std::unique_ptr<QWidget>()> CreateWindow;
    /// Takes the program's own options in place of Program.TakeOptions, readying the
    /// program, the window and the page, before anything is shown or printed; throws as
    /// TProgram::TakeOptions.
    std::function<void(const cli::TCommand& Command, TProgramInfo& Info)> TakeOptions;
};

/// Runs the command line's window or --print-to job; returns the exit code. Argc is main's:
/// the application object keeps a reference to it.
int RunWindowProgram(int& Argc, char** Argv, const TProgramInfo& Info);

/// Writes the printed page to the PDF file Path; needs a GUI application object; throws
/// std::runtime_error.
void PrintToFile(const TProgramInfo& Info, const std::string& Path);

} // namespace wireplot::app
