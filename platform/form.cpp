#include "platform/form.h"

#include <QShowEvent>

namespace platform {

TForm::TForm(const QString& Name, const QString& Caption, QRect Geometry, int FontPixels,
             QWidget* Parent)
    : QWidget(Parent), OuterSize_(Geometry.size()) {
    setObjectName(Name);
    setWindowTitle(Caption);
    move(Geometry.topLeft());
    resize(OuterSize_);
    QFont Font(QStringLiteral("System"));
    Font.setPixelSize(FontPixels);
    setFont(Font);
}

void TForm::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // The form gives the outer size; the frame is whatever the window manager adds, known
    // only once the window is shown.
    if (!Sized_) {
        Sized_ = true;
        resize(OuterSize_ - (frameGeometry().size() - size()));
    }
}

} // namespace platform
