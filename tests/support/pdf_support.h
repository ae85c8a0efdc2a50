// A PDF file as the tests read it back: its pages and page size (pdfinfo), and its first page
// as pixels (pdftoppm).
#pragma once

#include "tests/support/run_process.h"

#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace wireplot::testsupport {

/// Runs Program with Arguments and returns its standard output; a program that fails fails
/// the test, with what it said.
inline QByteArray RunTool(const QString& Program, const QStringList& Arguments) {
    std::vector<std::string> Argv = {Program.toStdString()};
    for (const QString& Argument : Arguments)
        Argv.push_back(Argument.toStdString());
    const TProcessResult Run = RunProcess(Argv[0], Argv, {}, {}, {}, {}, 60);
    if (Run.Code != 0) {
        ADD_FAILURE() << Argv[0] << " failed: " << Run.Err;
        return {};
    }
    return QByteArray::fromStdString(Run.Out);
}

struct TPdfInfo {
    int Pages = -1;               ///< -1 when the file cannot be read
    double Width = 0, Height = 0; ///< of the first page, in points
};

inline TPdfInfo PdfInfo(const QString& Path) {
    const QString Text = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {Path}));
    const auto Pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Text);
    const auto Size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(Text);
    TPdfInfo Info;
    if (!Pages.hasMatch() || !Size.hasMatch()) return Info;
    Info.Pages = Pages.captured(1).toInt();
    Info.Width = Size.captured(1).toDouble();
    Info.Height = Size.captured(2).toDouble();
    return Info;
}

/// The first page at Dpi without smoothing, so that every pixel is ink or paper.
inline QImage RenderPdf(const QString& Path, int Dpi) {
    QTemporaryDir Folder;
    const QString Prefix = Folder.filePath(QStringLiteral("page"));
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-aa"),
             QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
             QStringLiteral("-singlefile"), QStringLiteral("-png"), Path, Prefix});
    return QImage(Prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

} // namespace wireplot::testsupport
