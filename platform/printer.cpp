#include "platform/printer.h"

#include "platform/painter_canvas.h"
#include "platform/print_service.h"
#include "platform/pump.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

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

namespace {

// The printer's paper and its printable area, for a page in Orientation: what the page on the
// printer must look like. Asking a device does not start a job.
QPageLayout PrinterLayout(const QString& PrinterName, QPageLayout::Orientation Orientation) {
    QPrinter Device(QPrinter::HighResolution);
    Device.setOutputFormat(QPrinter::NativeFormat);
    Device.setPrinterName(PrinterName);
    // The printer's own paper: Qt would keep the paper of its previous printer or locale.
    const QPageSize Paper = QPrinterInfo::printerInfo(PrinterName).defaultPageSize();
    if (Paper.isValid()) Device.setPageSize(Paper);
    Device.setPageOrientation(Orientation);
    QPageLayout Layout = Device.pageLayout();
    Layout.setMargins(Layout.minimumMargins());
    return Layout;
}

} // namespace

void TPrinter::BeginDoc(const QString& Title, const QString& OutputFile) {
    if (Printing()) throw EPrinter("Printing in progress: another print job is still open.");
    const auto Orientation =
        Orientation_ == TOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    auto Device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    Device->setOutputFormat(QPrinter::PdfFormat);
    std::unique_ptr<QTemporaryDir> Spool;
    QString PrinterName;
    if (OutputFile.isEmpty()) {
        // Ask the print service first: it alone knows why a job would go nowhere.
        PrinterName = CheckDefaultPrinter();
        // The page is sent only once it is complete, so an aborted one never leaves this
        // folder, and a refusal is ours to see.
        Spool = std::make_unique<QTemporaryDir>();
        if (!Spool->isValid())
            throw EPrinter(QStringLiteral("The page for the printer %1 cannot be prepared: no "
                                          "temporary folder (%2).")
                               .arg(PrinterName, Spool->errorString())
                               .toStdString());
        Device->setOutputFileName(Spool->filePath(QStringLiteral("page.pdf")));
        // The canvas is the printable area, all of it: Qt's default margins would leave a
        // blank strip inside it.
        Device->setPageLayout(PrinterLayout(PrinterName, Orientation));
    } else {
        Device->setOutputFileName(OutputFile);
        Device->setPageOrientation(Orientation);
        Device->setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    }
    Device->setDocName(Title);
    Device->setCreator(Title);
    Device->setResolution(Resolution);
    auto Painter = std::make_unique<QPainter>();
    if (!Painter->begin(Device.get())) {
        if (Spool)
            throw EPrinter(QStringLiteral("The page for the printer %1 cannot be prepared: the "
                                          "temporary folder %2 cannot be written.")
                               .arg(PrinterName, Spool->path())
                               .toStdString());
        throw EPrinter(
            QStringLiteral("Cannot write the page to %1.").arg(OutputFile).toStdString());
    }
    const QSize Page = Device->pageLayout().paintRectPixels(Device->resolution()).size();
    const double LineWidth = LineWidthMm / 25.4 * Device->resolution();
    Canvas_ = std::make_unique<TPainterCanvas>(*Painter, Page, LineWidth);
    Spool_ = std::move(Spool);
    Device_ = std::move(Device);
    Painter_ = std::move(Painter);
    PrinterName_ = PrinterName;
    Title_ = Title;
}

kernel::TCanvas& TPrinter::Canvas() {
    if (!Printing()) throw EPrinter("No print job is open.");
    return *Canvas_;
}

void TPrinter::EndDoc() {
    if (!Printing()) throw EPrinter("No print job is open.");
    // The page goes out now; meanwhile the window keeps answering.
    ProcessMessages();
    const bool Written = Painter_->end();
    const QString File = Device_->outputFileName();
    const QString PrinterName = PrinterName_;
    const QString Title = Title_;
    // The folder lives until the page is sent; the job is closed either way.
    const std::unique_ptr<QTemporaryDir> Spool = std::move(Spool_);
    Reset();
    if (!Spool) {
        if (!Written)
            throw EPrinter(QStringLiteral("Cannot write the page to %1.").arg(File).toStdString());
        return;
    }
    if (!Written)
        throw EPrinter(QStringLiteral("The page for the printer %1 cannot be prepared: the "
                                      "temporary folder %2 cannot be written.")
                           .arg(PrinterName, Spool->path())
                           .toStdString());
    SubmitPdf(PrinterName, File, Title);
}

void TPrinter::Abort() {
    if (!Printing()) return;
    // A PDF painter cannot drop its page: let it finish, then throw the page away. For the
    // printer it is still in the temporary folder, which goes with Reset.
    Painter_->end();
    if (!Spool_) QFile::remove(Device_->outputFileName());
    Reset();
}

void TPrinter::Reset() {
    Canvas_.reset();
    Painter_.reset();
    Device_.reset();
    Spool_.reset();
    PrinterName_.clear();
    Title_.clear();
}

TPrinter& Printer() {
    static TPrinter ThePrinter;
    return ThePrinter;
}

} // namespace platform
