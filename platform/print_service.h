// What the system's print service says about the default printer, asked before a job.
#pragma once

#include "platform/print_error.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageSize>
#include <QString>

#include <chrono>
#include <span>
#include <string>

namespace wireplot::platform {

/// How long a request to the print service may wait for the connection and for each part of
/// the answer before the service counts as not answering.
std::chrono::milliseconds PrintServiceTimeout();
void SetPrintServiceTimeout(std::chrono::milliseconds Timeout);

/// The default printer as the print service describes it.
struct TDefaultPrinter {
    QString Name;
    /// Its default paper, invalid when the service does not say, and the edges of that paper it
    /// cannot print on, in millimetres, the paper upright.
    QPageSize Paper;
    QMarginsF Margins;
};

/// The default printer, ready to take a job (a paused one is: the job waits in its queue), and
/// its paper; throws EPrinter, in plain words, when the print service is not running or not
/// answering, there is no default printer, or its queue refuses jobs. Every wait is bounded by
/// PrintServiceTimeout.
TDefaultPrinter CheckDefaultPrinter();

/// Sends the PDF document Page, its bytes in pieces, to the printer PrinterName as one job named
/// Title; throws EPrinter, in plain words, when the print service is not running or not answering
/// or does not take the job. A job it took only in part is cancelled.
void SubmitPdf(const QString& PrinterName, std::span<const std::string> Page, const QString& Title);

} // namespace wireplot::platform
