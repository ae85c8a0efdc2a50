// --print-to: the printed page, written to a file like any other output.
#include "app/program.h"
#include "platform/printer.h"
#include "wireplot/output/file.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace app {

void PrintToFile(const TProgramInfo& Info, const std::string& Path) {
    // The printer writes a file by name: a scratch file of ours (removed however the program
    // ends), read back and written through the target's safe file, so that a short write on
    // either is seen.
    output::TSafeFile Target(Path);
    const QByteArray Folder = QFile::encodeName(QDir::tempPath());
    const output::TScratchFile Page(Folder.toStdString(), Info.Program.Name + "-page");
    {
        platform::TPrinter& ThePrinter = platform::Printer();
        ThePrinter.SetOrientation(platform::TPrinter::TOrientation::Landscape);
        platform::TPrintJob Job(ThePrinter, QString::fromStdString(Info.Program.DocumentName),
                                QFile::decodeName(Page.Path().c_str()));
        Info.DrawPage(Job.Canvas());
        Job.End();
    }
    QFile Written(QFile::decodeName(Page.Path().c_str()));
    if (!Written.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot write " + Path + ": " +
                                 Written.errorString().toStdString());
    const QByteArray Bytes = Written.readAll();
    if (!Bytes.trimmed().endsWith("%%EOF"))
        throw std::runtime_error("cannot write " + Path + ": the page was cut short");
    Target.Write(Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
    Target.Commit();
}

} // namespace app
