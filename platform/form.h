// A program's main window as its form describes it: name, caption, place, outer size, font,
// and push buttons whose clicks run handlers under the standard error report.
#pragma once

#include "platform/handler.h"

#include <QPushButton>
#include <QWidget>

namespace platform {

class TForm : public QWidget {
    Q_OBJECT
public:
    /// Caption doubles as the window's title; Geometry is the outer rectangle on the screen,
    /// the frame included; the font is "System" at FontPixels.
    TForm(const QString& Name, const QString& Caption, QRect Geometry, int FontPixels,
          QWidget* Parent = nullptr);

    /// Where the Print button sends its page: empty for the default printer, else this PDF
    /// file.
    QString PrintFile;

protected:
    /// A push button at Geometry (inside the window) whose click runs Handler.
    template <class W>
    QPushButton* AddButton(const QString& Name, const QString& Caption, QRect Geometry,
                           void (W::*Handler)()) {
        auto* Button = new QPushButton(Caption, this);
        Button->setObjectName(Name);
        Button->setGeometry(Geometry);
        W* Window = static_cast<W*>(this);
        connect(Button, &QPushButton::clicked, this, [Window, Handler] {
            RunHandler(Window, [Window, Handler] { (Window->*Handler)(); });
        });
        return Button;
    }

    void showEvent(QShowEvent* Event) override;

private:
    QSize OuterSize_;
    bool Sized_ = false;
};

} // namespace platform
