#include "platform/printer.h"

#include "platform/painter_canvas.h"
#include "platform/print_service.h"
#include "platform/pump.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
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
    std::unique_ptr<QPagedPaintDevice> Device;
    std::unique_ptr<QBuffer> Page;
    QString PrinterName;
    if (OutputFile.isEmpty()) {
        // Ask the print service first, with a bounded wait: it alone knows why a job would go
        // nowhere, and Qt's printing support waits on it without a limit.
        PrinterName = CheckDefaultPrinter();
        // The page is held in memory and sent only once it is complete: an aborted one never
        // leaves the program, no full disk can cut it short, and a refusal is ours to see.
        Page = std::make_unique<QBuffer>();
        Page->open(QIODevice::WriteOnly);
        auto Writer = std::make_unique<QPdfWriter>(Page.get());
        Writer->setTitle(Title);
        Writer->setCreator(Title);
        Writer->setResolution(Resolution);
        // The canvas is the printable area, all of it: Qt's default margins would leave a
        // blank strip inside it.
        Writer->setPageLayout(PrinterLayout(PrinterName, Orientation));
        Device = std::move(Writer);
    } else {
        auto Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        Printer->setOutputFormat(QPrinter::PdfFormat);
        Printer->setOutputFileName(OutputFile);
        Printer->setPageOrientation(Orientation);
        Printer->setPageMargins(QMarginsF(), QPageLayout::Millimeter);
        Printer->setDocName(Title);
        Printer->setCreator(Title);
        Printer->setResolution(Resolution);
        Device = std::move(Printer);
    }
    auto Painter = std::make_unique<QPainter>();
    if (!Painter->begin(Device.get())) {
        if (Page)
            throw EPrinter(QStringLiteral("The page for the printer %1 cannot be prepared.")
                               .arg(PrinterName)
                               .toStdString());
        throw EPrinter(
            QStringLiteral("Cannot write the page to %1.").arg(OutputFile).toStdString());
    }
    const int Dpi = Device->logicalDpiX();
    const QSize PageSize = Device->pageLayout().paintRectPixels(Dpi).size();
    const double LineWidth = LineWidthMm / 25.4 * Dpi;
    // Text as large on paper as on a screen of 96 pixels an inch.
    Canvas_ = std::make_unique<TPainterCanvas>(*Painter, PageSize, LineWidth, Dpi / 96.0);
    Page_ = std::move(Page);
    Device_ = std::move(Device);
    Painter_ = std::move(Painter);
    PrinterName_ = PrinterName;
    Title_ = Title;
    File_ = OutputFile;
}

kernel::TFigureCanvas& TPrinter::Canvas() {
    if (!Printing()) throw EPrinter("No print job is open.");
    return *Canvas_;
}

void TPrinter::EndDoc() {
    if (!Printing()) throw EPrinter("No print job is open.");
    // The page goes out now; meanwhile the window keeps answering.
    ProcessMessages();
    const bool Written = Painter_->end();
    const QString File = File_;
    const QString PrinterName = PrinterName_;
    const QString Title = Title_;
    // The page lives until it is sent; the job is closed either way.
    const std::unique_ptr<QBuffer> Page = std::move(Page_);
    Reset();
    if (!Page) {
        if (!Written)
            throw EPrinter(QStringLiteral("Cannot write the page to %1.").arg(File).toStdString());
        return;
    }
    if (!Written)
        throw EPrinter(QStringLiteral("The page for the printer %1 cannot be prepared.")
                           .arg(PrinterName)
                           .toStdString());
    SubmitPdf(PrinterName, Page->data(), Title);
}

void TPrinter::Abort() {
    if (!Printing()) return;
    // A PDF painter cannot drop its page: let it finish, then throw the page away. For the
    // printer it is still in memory, which goes with Reset.
    Painter_->end();
    if (!Page_) QFile::remove(File_);
    Reset();
}

void TPrinter::Reset() {
    Canvas_.reset();
    Painter_.reset();
    Device_.reset();
    Page_.reset();
    PrinterName_.clear();
    Title_.clear();
    File_.clear();
}

TPrinter& Printer() {
    static TPrinter ThePrinter;
    return ThePrinter;
}

} // namespace platform
