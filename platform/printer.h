// The program's printer: one landscape or portrait page on the default printer or a PDF file.
#pragma once

#include "platform/print_error.h"
#include "wireplot/kernel/figure.h"

#include <QString>

#include <memory>

class QPageLayout;

namespace wireplot::output {
class TByteSink;
class TPdfCanvas;
class TSafeFile;
} // namespace wireplot::output

namespace wireplot::platform {

class TPrinter {
public:
    enum class TOrientation { Portrait, Landscape };
    /// Dots per inch of the page canvas: A3 at this resolution stays inside 16-bit coordinates.
    static constexpr int Resolution = 600;
    /// Width of a line on paper, in millimetres.
    static constexpr double LineWidthMm = 0.2;

    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    /// Applies to the next document; refused while a job is open.
    void SetOrientation(TOrientation Orientation);
    TOrientation Orientation() const { return Orientation_; }
    /// Begins a one-page document named Title, for the default printer or, when OutputFile
    /// is given, for that PDF file (on the locale's paper, A4 or Letter, without margins);
    /// refused while a job is open. The page is deflated as it is drawn, for the printer in
    /// memory, for a file straight into it.
    void BeginDoc(const QString& Title, const QString& OutputFile = QString());
    /// The page's canvas while a job is open.
    kernel::TFigureCanvas& Canvas();
    /// Handles pending messages, then ends the document and sends the page; throws EPrinter
    /// when the printer refuses it, output::EOutput when the file cannot be written.
    void EndDoc();
    /// Drops the open job, if any: nothing is sent to the printer and no file is left.
    void Abort();
    bool Printing() const { return Canvas_ != nullptr; }

private:
    void Reset() noexcept;

    TOrientation Orientation_ = TOrientation::Portrait;
    QString PrinterName_; // empty: the page goes to a file
    QString Title_;
    class TPageBytes;
    std::unique_ptr<TPageBytes> Page_;        // the printer's page until it is sent
    std::unique_ptr<output::TSafeFile> File_; // the page of a job for a file
    std::unique_ptr<output::TPdfCanvas> Canvas_;
};

/// The canvas of a PDF page for Layout at Resolution, written to Sink.
std::unique_ptr<output::TPdfCanvas> PageCanvas(const QPageLayout& Layout, output::TByteSink& Sink);

/// The program's one printer.
TPrinter& Printer();

/// Ends an open document when the job goes out of scope without End: an error never leaves
/// a job open.
class TPrintJob {
public:
    /// A document for the default printer, or for the PDF file OutputFile when given.
    TPrintJob(TPrinter& Printer, const QString& Title, const QString& OutputFile = QString())
        : Printer_(Printer) {
        Printer_.BeginDoc(Title, OutputFile);
    }
    ~TPrintJob() {
        if (!Ended_) Printer_.Abort();
    }
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;
    kernel::TFigureCanvas& Canvas() { return Printer_.Canvas(); }
    void End() {
        Ended_ = true;
        Printer_.EndDoc();
    }

private:
    TPrinter& Printer_;
    bool Ended_ = false;
};

} // namespace wireplot::platform
