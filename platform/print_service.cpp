#include "platform/print_service.h"

#include "platform/printer.h"

#include <QPrinterInfo>

namespace platform {

QString CheckDefaultPrinter() {
    const QPrinterInfo Info = QPrinterInfo::defaultPrinter();
    if (Info.isNull())
        throw EPrinter("No printer is installed: there is no default printer to print on.");
    return Info.printerName();
}

} // namespace platform
