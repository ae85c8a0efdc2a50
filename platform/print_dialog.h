// Printing through the system's print dialog: any printer, paper and number of copies.
#pragma once

#include "wireplot/kernel/figure.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace wireplot::platform {

/// Asks for printer, paper and copies, then prints the landscape page that DrawPage draws,
/// as the Print button prints it. Nothing happens when the dialog is cancelled; throws
/// EPrinter when the page cannot be printed.
void PrintWithDialog(QWidget* Parent, const QString& Title,
                     const std::function<void(kernel::TFigureCanvas&)>& DrawPage);

} // namespace wireplot::platform
