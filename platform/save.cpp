#include "platform/save.h"

#include "cli/export.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <stdexcept>

namespace platform {

namespace {

struct TKind {
    const char* Filter;
    const char* Suffix;
};

constexpr TKind Kinds[] = {
    {"PNG picture (*.png)", "png"},
    {"SVG drawing (*.svg)", "svg"},
    {"PDF document (*.pdf)", "pdf"},
};

} // namespace

QString AskSaveFileName(QWidget* Parent, const QString& Suggested) {
    QFileDialog Dialog(Parent, QStringLiteral("Save Picture"));
    Dialog.setObjectName(QStringLiteral("SaveDialog"));
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    QStringList Filters;
    for (const TKind& Kind : Kinds)
        Filters << QString::fromLatin1(Kind.Filter);
    Dialog.setNameFilters(Filters);
    Dialog.setDefaultSuffix(QString::fromLatin1(Kinds[0].Suffix));
    QObject::connect(&Dialog, &QFileDialog::filterSelected, &Dialog,
                     [&Dialog, Filters](const QString& Filter) {
                         const qsizetype At = Filters.indexOf(Filter);
                         if (At >= 0)
                             Dialog.setDefaultSuffix(QString::fromLatin1(Kinds[At].Suffix));
                     });
    Dialog.selectFile(Suggested);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return {};
    return Dialog.selectedFiles().constFirst();
}

void SavePicture(const QString& Path, QSize Size, const TScene& Scene, const QString& Title,
                 const QString& DocumentName) {
    const QString Suffix = QFileInfo(Path).suffix().toLower();
    if (Suffix != QLatin1String("png") && Suffix != QLatin1String("svg") &&
        Suffix != QLatin1String("pdf"))
        throw std::runtime_error(
            QStringLiteral("Cannot save to %1: the name must end in .png, .svg or .pdf.")
                .arg(Path)
                .toStdString());
    cli::TProgram Program;
    Program.Title = Title.toStdString();
    Program.DocumentName = DocumentName.toStdString();
    Program.DrawPicture = [&Scene](kernel::TCanvas& Canvas) {
        if (Scene) Scene(Canvas);
    };
    cli::ExportPicture(Program, QFile::encodeName(Path).toStdString(), Size.width(), Size.height());
}

void SavePictureAs(QWidget* Parent, const TImage& Picture, const QString& Title,
                   const QString& DocumentName) {
    const QString Path = AskSaveFileName(Parent, DocumentName + QStringLiteral(".png"));
    if (Path.isEmpty()) return;
    SavePicture(Path, Picture.size(), Picture.Scene(), Title, DocumentName);
}

} // namespace platform
