// What the system's print service says about the default printer, asked before a job.
#pragma once

#include <QString>

namespace platform {

/// The name of the default printer, ready to take a job; throws EPrinter, in plain words,
/// when there is none or it cannot take one.
QString CheckDefaultPrinter();

} // namespace platform
