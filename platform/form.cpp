#include "platform/form.h"

#include "platform/explore.h"
#include "platform/key_press.h"
#include "platform/picture.h"
#include "platform/printer.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace wireplot::platform {

TForm::TForm(const QString& Name, const QString& Caption, QRect Geometry, int FontPixels,
             QWidget* Parent)
    : QWidget(Parent), OuterSize_(Geometry.size()) {
    OneCommandPerPress();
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
        Designed_ = OuterSize_ - (frameGeometry().size() - size());
        for (TImage* Picture : findChildren<TImage*>(Qt::FindDirectChildrenOnly)) {
            Pictures_.emplace_back(Picture, Picture->geometry());
            Picture->setContextMenuPolicy(Qt::ActionsContextMenu);
            for (QAction* Command : Commands_)
                Picture->addAction(Command);
        }
        // Never smaller than designed, so that the buttons and pictures keep their room; but on
        // a screen too small for the design (a high scale on a small display) no larger than
        // the screen leaves room for, the pictures shrinking with the window.
        QSize Least = Designed_;
        if (const QScreen* Screen = screen())
            Least = Least.boundedTo(Screen->availableGeometry().size() -
                                    (frameGeometry().size() - size()));
        resize(Least);
        setMinimumSize(Least);
        if (FirstFocus_) {
            // Shown as keyboard focus, so that a first Space or Enter is seen to go there.
            setAttribute(Qt::WA_KeyboardFocusChange);
            FirstFocus_->setFocus(Qt::TabFocusReason);
        }
    }
}

void TForm::closeEvent(QCloseEvent* Event) {
    QWidget::closeEvent(Event);
    for (TExploreWindow* View : findChildren<TExploreWindow*>(Qt::FindDirectChildrenOnly))
        View->close();
}

void TForm::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        if (auto* Button = qobject_cast<QPushButton*>(focusWidget());
            Button && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A held key repeats its press: a print or a drawing for each would pile up.
            if (!Event->isAutoRepeat()) Button->click();
            return;
        }
    }
    QWidget::keyPressEvent(Event);
}

void TForm::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    if (Sized_) PlacePictures();
}

void TForm::PlacePictures() {
    if (Designed_.isEmpty()) return;
    const double Scale =
        std::min(double(width()) / Designed_.width(), double(height()) / Designed_.height());
    const auto Scaled = [Scale](int Length) { return int(std::lround(Length * Scale)); };
    for (const auto& [Picture, Designed] : Pictures_)
        Picture->setGeometry(Scaled(Designed.left()), Scaled(Designed.top()),
                             Scaled(Designed.width()), Scaled(Designed.height()));
}

void TForm::PrintPage(QPushButton* Button, const QString& Title,
                      const std::function<void(kernel::TFigureCanvas&)>& Draw) {
    // By value: a Print that waits runs after this call has returned.
    RunNested(
        Button, TRepeat::Wait,
        [this, Button, Title, Draw] {
            const TBusyCursor Busy(Button);
            TPrinter& Printer = platform::Printer();
            Printer.SetOrientation(TPrinter::TOrientation::Landscape);
            TPrintJob Job(Printer, Title, PrintFile);
            Draw(Job.Canvas());
            Job.End();
        },
        TKind::Printing);
}

} // namespace wireplot::platform
