#include "platform/printer.h"

#include "platform/painter_canvas.h"
#include "platform/print_service.h"
#include "platform/pump.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

// Device coordinates are signed 16-bit: the long side of A3 (420 mm) must stay inside them at
// the page's resolution, and so does every smaller page.
static_assert(420.0 / 25.4 * TPrinter::Resolution < 32767.0);

TPrinter::TPrinter() = default;
TPrinter::~TPrinter() {
    Abort();
}

void TPrinter::SetOrientation(TOrientation Orientation) {
    if (Printing()) throw EPrinter("Printing in progress: the orientation cannot change now.");
    Orientation_ = Orientation;
}

void TPrinter::BeginDoc(const QString& Title) {
    if (Printing()) throw EPrinter("Printing in progress: another print job is still open.");
    // Ask the print service first: it alone knows why a job would go nowhere.
    const QString PrinterName = OutputFile_.isEmpty() ? CheckDefaultPrinter() : QString();
    auto Device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (OutputFile_.isEmpty()) {
        Device->setPrinterName(PrinterName);
        Device->setOutputFormat(QPrinter::NativeFormat);
        // The printer's own paper: Qt would keep the paper of its previous printer or locale.
        const QPageSize Paper = QPrinterInfo::printerInfo(PrinterName).defaultPageSize();
        if (Paper.isValid()) Device->setPageSize(Paper);
    } else {
        Device->setOutputFormat(QPrinter::PdfFormat);
        Device->setOutputFileName(OutputFile_);
    }
    Device->setDocName(Title);
    Device->setCreator(Title);
    Device->setResolution(Resolution);
    Device->setPageOrientation(Orientation_ == TOrientation::Landscape ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    // The canvas is the printable area, all of it: Qt's default margins would leave a blank
    // strip inside it.
    const QPageLayout Layout = Device->pageLayout();
    Device->setPageMargins(Layout.minimumMargins(), Layout.units());
    auto Painter = std::make_unique<QPainter>();
    if (!Painter->begin(Device.get())) {
        if (OutputFile_.isEmpty())
            throw EPrinter(QStringLiteral("The printer %1 could not start the print job.")
                               .arg(Device->printerName())
                               .toStdString());
        throw EPrinter(
            QStringLiteral("Cannot write the page to %1.").arg(OutputFile_).toStdString());
    }
    const QSize Page = Device->pageLayout().paintRectPixels(Device->resolution()).size();
    const double LineWidth = LineWidthMm / 25.4 * Device->resolution();
    Canvas_ = std::make_unique<TPainterCanvas>(*Painter, Page, LineWidth);
    Device_ = std::move(Device);
    Painter_ = std::move(Painter);
}

kernel::TCanvas& TPrinter::Canvas() {
    if (!Printing()) throw EPrinter("No print job is open.");
    return *Canvas_;
}

void TPrinter::EndDoc() {
    if (!Printing()) throw EPrinter("No print job is open.");
    // The page goes out now; meanwhile the window keeps answering.
    ProcessMessages();
    const bool Sent = Painter_->end();
    const QString Name = Device_->printerName();
    const bool ToFile = !Device_->outputFileName().isEmpty();
    const QString File = Device_->outputFileName();
    Reset();
    if (!Sent) {
        if (ToFile)
            throw EPrinter(QStringLiteral("Cannot write the page to %1.").arg(File).toStdString());
        throw EPrinter(
            QStringLiteral("The printer %1 did not accept the page.").arg(Name).toStdString());
    }
}

void TPrinter::Abort() {
    if (!Printing()) return;
    Device_->abort();
    Painter_->end();
    Reset();
}

void TPrinter::Reset() {
    Canvas_.reset();
    Painter_.reset();
    Device_.reset();
}

TPrinter& Printer() {
    static TPrinter ThePrinter;
    return ThePrinter;
}

} // namespace platform
