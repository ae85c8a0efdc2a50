// A program's main window as its form describes it: name, caption, place, outer size, font,
// and push buttons whose clicks run handlers under the standard error report.
#pragma once

#include "platform/handler.h"
#include "platform/nesting.h"
#include "wireplot/kernel/figure.h"

#include <QAction>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace wireplot::platform {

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
    /// Prints a landscape page named Title, drawn by Draw, where PrintFile says, under Button's
    /// busy cursor. A Print while a page is sent waits for it: the printer takes one job at a
    /// time.
    void PrintPage(QPushButton* Button, const QString& Title,
                   const std::function<void(kernel::TFigureCanvas&)>& Draw);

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

    /// Keys that click Button; What, with the keys, becomes the button's tool tip. A key held
    /// down clicks once.
    void GiveKeys(QPushButton* Button, const QList<QKeySequence>& Keys, const QString& What) {
        auto* Shortcut = new QShortcut(this);
        Shortcut->setKeys(Keys);
        Shortcut->setAutoRepeat(false);
        connect(Shortcut, &QShortcut::activated, Button, &QPushButton::click);
        QStringList Names;
        for (const QKeySequence& Key : Keys)
            Names << Key.toString(QKeySequence::NativeText);
        Button->setToolTip(QStringLiteral("%1 (%2)").arg(What, Names.join(QStringLiteral(", "))));
    }

    /// A command with no button: its keys work anywhere in the window (a key held down
    /// triggers it once), and it is offered in the context menu of the window's pictures.
    /// A command of a Kind other than Any runs as RunNested runs it, waiting for others of
    /// its kind.
    template <class W>
    QAction* AddCommand(const QString& Text, const QKeySequence& Keys, void (W::*Handler)(),
                        TKind Kind = TKind::Any) {
        W* Window = static_cast<W*>(this);
        return AddCommand(Text, Keys,
                          std::function<void()>([Window, Handler] { (Window->*Handler)(); }), Kind);
    }
    QAction* AddCommand(const QString& Text, const QKeySequence& Keys,
                        std::function<void()> Handler, TKind Kind = TKind::Any) {
        auto* Action = new QAction(Text, this);
        Action->setShortcut(Keys);
        Action->setAutoRepeat(false);
        connect(Action, &QAction::triggered, this, [this, Handler, Action, Kind] {
            RunHandler(this, [Handler, Action, Kind] {
                if (Kind == TKind::Any)
                    Handler();
                else
                    RunNested(Action, TRepeat::Wait, Handler, Kind);
            });
        });
        addAction(Action);
        Commands_.push_back(Action);
        return Action;
    }

    /// The control that has the keyboard focus, shown, when the window first appears.
    void SetFirstFocus(QWidget* Control) { FirstFocus_ = Control; }

    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    /// The windows of views opened from this one close with it.
    void closeEvent(QCloseEvent* Event) override;
    /// Enter or Return clicks the button that has the focus, as Space does; held down, once.
    void keyPressEvent(QKeyEvent* Event) override;

private:
    /// Pictures grow with the window from their designed places, by one factor for both
    /// directions, so that squares stay square.
    void PlacePictures();

    QSize OuterSize_;
    bool Sized_ = false;
    QWidget* FirstFocus_ = nullptr;
    std::vector<QAction*> Commands_;
    QSize Designed_; // the inside of the window at its designed outer size
    std::vector<std::pair<QWidget*, QRect>> Pictures_;
};

} // namespace wireplot::platform
