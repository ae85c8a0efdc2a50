/*
 * Asks for a file name in a Qt dialog and hands a scene to the output writer under that name. The
 * dialog's filters are made from output::PictureKinds in table order, and a chosen filter is
 * mapped back to its kind by the same index. Writing reports errors by throwing, while a cancelled
 * question comes back as an empty path.
 */
#include "platform/save.h"

#include "wireplot/output/picture_file.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <stdexcept>

namespace wireplot::platform {

namespace {

// "PNG picture (*.png)"
QString Filter(const output::TPictureKindName& Kind) {
    return QStringLiteral("%1 (*.%2)")
        .arg(QString::fromLatin1(Kind.Description), QString::fromLatin1(Kind.Suffix));
}

} // namespace

QString AskSaveFileName(QWidget* Parent, const QString& Suggested) {
    QFileDialog Dialog(Parent, QStringLiteral("Save Picture"));
    Dialog.setObjectName(QStringLiteral("SaveDialog"));
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    QStringList Filters;
    for (const output::TPictureKindName& Kind : output::PictureKinds)
        Filters << Filter(Kind);
    Dialog.setNameFilters(Filters);
    // The dialog opens with its first filter chosen, so the starting suffix is that of the first
    // kind.
    Dialog.setDefaultSuffix(QString::fromLatin1(output::PictureKinds[0].Suffix));
    // Dialog is also the connection's context object, so the lambda, which refers to it, is not
    // called after it is gone.
    QObject::connect(
        &Dialog, &QFileDialog::filterSelected, &Dialog, [&Dialog, Filters](const QString& Filter) {
            const qsizetype At = Filters.indexOf(Filter);
            if (At >= 0)
                Dialog.setDefaultSuffix(
                    QString::fromLatin1(output::PictureKinds[static_cast<std::size_t>(At)].Suffix));
        });
    Dialog.selectFile(Suggested);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return {};
    return Dialog.selectedFiles().constFirst();
}

void SavePicture(const QString& Path, QSize Size, const TScene& Scene, const QString& Title,
                 const QString& DocumentName) {
    // The writer takes the name as bytes in the file system's encoding; the message for the user
    // keeps the QString.
    const std::string Name = QFile::encodeName(Path).toStdString();
    if (!output::PictureKindOf(Name))
        throw std::runtime_error(QStringLiteral("Cannot save to %1: the name must end in %2.")
                                     .arg(Path, QLatin1String(output::PictureEndings))
                                     .toStdString());
    output::WritePicture(
        Name, {Size.width(), Size.height(), DocumentName.toStdString(), Title.toStdString()},
        [&Scene](kernel::TFigureCanvas& Canvas) {
            // An empty Scene leaves the canvas as it is, instead of being called.
            if (Scene) Scene(Canvas);
        });
}

void SavePictureAs(QWidget* Parent, const TImage& Picture, const QString& Title,
                   const QString& DocumentName) {
    const QString Path = AskSaveFileName(Parent, DocumentName + QStringLiteral(".png"));
    if (Path.isEmpty()) return;
    SavePicture(Path, Picture.size(), Picture.Scene(), Title, DocumentName);
}

} // namespace wireplot::platform
