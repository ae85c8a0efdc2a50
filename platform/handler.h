// How a button handler runs: errors end it and are shown, never thrown into the event loop.
#pragma once

#include <QCursor>
#include <QString>
#include <QWidget>

#include <exception>
#include <new>
#include <utility>

namespace wireplot::platform {

/// The standard error report: a modal critical message box with the error's text.
void ShowErrorReport(QWidget* Parent, const QString& Text);

/// Runs Handler; an error ends it and is shown by the standard error report.
template <class F> void RunHandler(QWidget* Parent, F&& Handler) noexcept {
    try {
        try {
            std::forward<F>(Handler)();
        } catch (const std::bad_alloc&) {
            ShowErrorReport(Parent, QStringLiteral("Not enough memory to draw this picture."));
        } catch (const std::exception& Error) {
            ShowErrorReport(Parent, QString::fromLocal8Bit(Error.what()));
        } catch (...) {
            ShowErrorReport(Parent, QStringLiteral("An unknown error ended the operation."));
        }
    } catch (...) {
        // The report itself failed (out of memory); the program goes on.
    }
}

/// The hourglass over one control for as long as this lives, also when an error ends it.
class TBusyCursor {
public:
    explicit TBusyCursor(QWidget* Control)
        : Control_(Control), HadCursor_(Control->testAttribute(Qt::WA_SetCursor)),
          Previous_(Control->cursor()) {
        Control_->setCursor(Qt::WaitCursor);
    }
    // Puts back what was there: a click handled inside a running handler (while a page is
    // sent) must not take the outer handler's hourglass away.
    ~TBusyCursor() {
        if (HadCursor_)
            Control_->setCursor(Previous_);
        else
            Control_->unsetCursor();
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    QWidget* Control_;
    bool HadCursor_;
    QCursor Previous_;
};

} // namespace wireplot::platform
