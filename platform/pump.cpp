/*
 * Runs the Qt events already pending, user input included, without waiting.
 */
#include "platform/pump.h"

#include <QCoreApplication>

namespace wireplot::platform {

void ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace wireplot::platform
