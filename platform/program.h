// A program's start: its window by default, or headless export and printing to a file.
#pragma once

#include "kernel/canvas.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {

struct TProgramInfo {
    QString Name;         ///< the executable's name, e.g. "orbivant"
    QString Title;        ///< the program's own name, e.g. "ORBIVANT"
    QString Description;  ///< one line for --help
    QString DocumentName; ///< the name of a print job
    QString IconPath;     ///< resource path of the program's icon
    QSize PictureSize;    ///< the window's picture size, the default of --export
    /// Draws the picture on an export canvas.
    std::function<void(kernel::TCanvas&)> DrawPicture;
    /// Draws the printed page on the page's canvas.
    std::function<void(kernel::TCanvas&)> DrawPage;
    /// Builds the main window (its creation handler included).
    std::function<std::unique_ptr<QWidget>()> CreateWindow;
};

/// Runs the program with its command line; returns the exit code.
int RunProgram(int Argc, char** Argv, const TProgramInfo& Info);

/// Writes the picture to Path (.png, .svg or .pdf) at Size; throws std::runtime_error.
void ExportPicture(const TProgramInfo& Info, const QString& Path, QSize Size);

/// Writes the printed page to the PDF file Path; throws std::runtime_error.
void PrintToFile(const TProgramInfo& Info, const QString& Path);

} // namespace platform
