#include "platform/printer.h"

#include "platform/print_service.h"
#include "platform/pump.h"
#include "wireplot/output/file.h"
#include "wireplot/output/pdf.h"

#include <QFile>
#include <QLocale>
#include <QPageLayout>
#include <QRectF>
#include <QSize>

#include <algorithm>
#include <string>
#include <vector>

namespace wireplot::platform {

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

// A page for a file: the paper of the user's locale, all of it.
QPageLayout FileLayout(QPageLayout::Orientation Orientation) {
    const QPageSize Paper(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                              ? QPageSize::Letter
                              : QPageSize::A4);
    return QPageLayout(Paper, Orientation, QMarginsF());
}

// The printer's paper and its printable area, for a page in Orientation: what the page on the
// printer must look like. Without word of its paper, the locale's.
QPageLayout PrinterLayout(const TDefaultPrinter& Printer, QPageLayout::Orientation Orientation) {
    if (!Printer.Paper.isValid()) return FileLayout(Orientation);
    QMarginsF Margins = Printer.Margins;
    if (Orientation == QPageLayout::Landscape) {
        // Which way a landscape page turns on the paper is the printer's choice: keep clear of
        // the wider margin of each pair on both sides.
        const double Across = std::max(Margins.left(), Margins.right());
        const double Along = std::max(Margins.top(), Margins.bottom());
        Margins = QMarginsF(Along, Across, Along, Across);
    }
    return QPageLayout(Printer.Paper, Orientation, Margins, QPageLayout::Millimeter);
}

} // namespace

// The printer's page, deflated as it is drawn: in memory, so that it needs no room in a
// temporary folder and leaves nothing behind however the program ends.
class TPrinter::TPageBytes : public output::TByteSink {
public:
    // In pieces of a fixed size: one string, copied each time it doubled, would take twice
    // the page at its peak.
    void Write(std::string_view Bytes) override {
        while (!Bytes.empty()) {
            if (Pieces_.empty() || Pieces_.back().size() == PieceSize) {
                Pieces_.emplace_back();
                Pieces_.back().reserve(PieceSize);
            }
            std::string& Last = Pieces_.back();
            const std::size_t Taken = std::min(Bytes.size(), PieceSize - Last.size());
            Last.append(Bytes.substr(0, Taken));
            Bytes.remove_prefix(Taken);
        }
    }
    static constexpr std::size_t PieceSize = std::size_t(1) << 20;
    std::vector<std::string> Pieces_;
};

std::unique_ptr<output::TPdfCanvas> PageCanvas(const QPageLayout& Layout, output::TByteSink& Sink) {
    constexpr int Dpi = TPrinter::Resolution;
    const QSize Pixels = Layout.paintRectPixels(Dpi).size();
    const QRectF Paper = Layout.fullRect(QPageLayout::Point);
    const QRectF Printable = Layout.paintRect(QPageLayout::Point);
    output::TPdfCanvas::TPage Page;
    Page.PointsPerPixel = 72.0 / Dpi;
    Page.LineWidth = TPrinter::LineWidthMm / 25.4 * Dpi;
    Page.PaperWidth = Paper.width();
    Page.PaperHeight = Paper.height();
    Page.Left = Printable.left();
    Page.Top = Printable.top();
    // Text as large on paper as on a screen of 96 pixels an inch.
    Page.TextScale = Dpi / 96.0;
    return std::make_unique<output::TPdfCanvas>(Pixels.width(), Pixels.height(), Sink, Page);
}

void TPrinter::BeginDoc(const QString& Title, const QString& OutputFile) {
    if (Printing()) throw EPrinter("Printing in progress: another print job is still open.");
    const auto Orientation =
        Orientation_ == TOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (OutputFile.isEmpty()) {
        // Ask the print service first, for the printer and its paper, with bounded waits: it
        // alone knows why a job would go nowhere, and Qt's printing support waits on it
        // without a limit.
        const TDefaultPrinter Printer = CheckDefaultPrinter();
        // The canvas is the printable area, all of it: Qt's default margins would leave a
        // blank strip inside it. The page is sent only once it is complete: an aborted one
        // never leaves the program, and a refusal is ours to see.
        const QPageLayout Layout = PrinterLayout(Printer, Orientation);
        auto Page = std::make_unique<TPageBytes>();
        Canvas_ = PageCanvas(Layout, *Page);
        Page_ = std::move(Page);
        PrinterName_ = Printer.Name;
    } else {
        auto File =
            std::make_unique<output::TSafeFile>(QFile::encodeName(OutputFile).toStdString());
        Canvas_ = PageCanvas(FileLayout(Orientation), *File);
        File_ = std::move(File);
    }
    Title_ = Title;
}

kernel::TFigureCanvas& TPrinter::Canvas() {
    if (!Printing()) throw EPrinter("No print job is open.");
    return *Canvas_;
}

void TPrinter::EndDoc() {
    if (!Printing()) throw EPrinter("No print job is open.");
    // The page goes out now; meanwhile the window keeps answering.
    ProcessMessages();
    // The job is closed however this ends.
    const std::unique_ptr<output::TPdfCanvas> Canvas = std::move(Canvas_);
    const std::unique_ptr<TPageBytes> Page = std::move(Page_);
    const std::unique_ptr<output::TSafeFile> File = std::move(File_);
    const QString PrinterName = PrinterName_;
    const QString Title = Title_;
    Reset();
    const std::string Name = Title.toStdString();
    Canvas->Finish(Name, Name);
    if (File) {
        File->Commit();
        return;
    }
    SubmitPdf(PrinterName, Page->Pieces_, Title);
}

void TPrinter::Abort() {
    // The page never leaves the program: a printer's goes with its file, a file's is never
    // put in its place.
    Reset();
}

void TPrinter::Reset() noexcept {
    Canvas_.reset();
    Page_.reset();
    File_.reset();
    PrinterName_.clear();
    Title_.clear();
}

TPrinter& Printer() {
    static TPrinter ThePrinter;
    return ThePrinter;
}

} // namespace wireplot::platform
