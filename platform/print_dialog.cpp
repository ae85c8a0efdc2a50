#include "platform/print_dialog.h"

#include "platform/painter_canvas.h"
#include "platform/printer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace wireplot::platform {

void PrintWithDialog(QWidget* Parent, const QString& Title,
                     const std::function<void(kernel::TFigureCanvas&)>& DrawPage) {
    QPrinter Device(QPrinter::HighResolution);
    Device.setDocName(Title);
    Device.setCreator(Title);
    Device.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog Dialog(&Device, Parent);
    Dialog.setObjectName(QStringLiteral("PrintDialog"));
    Dialog.setWindowTitle(QStringLiteral("Print %1").arg(Title));
    if (Dialog.exec() != QDialog::Accepted) return;
    // The page as the Print button makes it: the whole printable area, at a resolution that
    // keeps every device coordinate inside 16 bits.
    Device.setResolution(TPrinter::Resolution);
    QPageLayout Layout = Device.pageLayout();
    Layout.setMargins(Layout.minimumMargins());
    Device.setPageLayout(Layout);
    QPainter Painter;
    if (!Painter.begin(&Device))
        throw EPrinter(QStringLiteral("The page cannot be printed on %1.")
                           .arg(Device.outputFileName().isEmpty() ? Device.printerName()
                                                                  : Device.outputFileName())
                           .toStdString());
    const QSize Page = Device.pageLayout().paintRectPixels(Device.resolution()).size();
    // Text, and what is measured in a screen's pixels, as large on paper as Print makes it.
    TPainterCanvas Canvas(Painter, Page, TPrinter::LineWidthMm / 25.4 * Device.resolution(),
                          Device.resolution() / 96.0);
    try {
        DrawPage(Canvas);
    } catch (...) {
        // Half a page is never sent.
        Device.abort();
        throw;
    }
    if (!Painter.end()) throw EPrinter("The printed page could not be sent.");
}

} // namespace wireplot::platform
