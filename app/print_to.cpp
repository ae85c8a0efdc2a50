// --print-to: the printed page, written to a file like any other output.
#include "app/program.h"
#include "platform/printer.h"

#include <QFile>

namespace wireplot::app {

void PrintToFile(const TProgramInfo& Info, const std::string& Path) {
    // Straight into the file as it is drawn: a page of any size takes little memory, and
    // nothing but the target is ever written.
    platform::TPrinter& ThePrinter = platform::Printer();
    ThePrinter.SetOrientation(platform::TPrinter::TOrientation::Landscape);
    platform::TPrintJob Job(ThePrinter, QString::fromStdString(Info.Program.DocumentName),
                            QFile::decodeName(Path.c_str()));
    Info.DrawPage(Job.Canvas());
    Job.End();
}

} // namespace wireplot::app
