// What the system's print service says about the default printer, asked before a job.
#pragma once

#include <QString>

namespace platform {

/// The name of the default printer, ready to take a job (a paused one is: the job waits in its
/// queue); throws EPrinter, in plain words, when the print service is not running, there is no
/// default printer, or its queue refuses jobs.
QString CheckDefaultPrinter();

/// Sends the PDF file File to the printer PrinterName as one job named Title; throws EPrinter,
/// in plain words, when the print service is not running or does not take the job. A job it
/// took only in part is cancelled.
void SubmitPdf(const QString& PrinterName, const QString& File, const QString& Title);

} // namespace platform
