/*
 * Blocks in the message box's own event loop, so RunHandler, which calls this when a handler
 * throws, returns only after it closes.
 */
#include "platform/handler.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace wireplot::platform {

void ShowErrorReport(QWidget* Parent, const QString& Text) {
    QMessageBox Box(QMessageBox::Critical, QCoreApplication::applicationName(), Text,
                    QMessageBox::Ok, Parent);
    Box.setObjectName(QStringLiteral("ErrorReport"));
    Box.exec();
}

} // namespace wireplot::platform
