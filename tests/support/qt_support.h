// Helpers for tests that drive the real widgets on the offscreen platform.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace wireplot::testsupport {

/// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* Widget) : Widget_(Widget) { Widget->installEventFilter(this); }
    ~TPaintCounter() override { Widget_->removeEventFilter(this); }
    int Count() const { return Count_; }
    void Reset() { Count_ = 0; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == Widget_ && Event->type() == QEvent::Paint) ++Count_;
        return false;
    }

private:
    QWidget* Widget_;
    int Count_ = 0;
};

/// While alive, answers every modal message box that opens: records its text and closes it.
class TMessageBoxCatcher {
public:
    TMessageBoxCatcher() {
        Timer_.setInterval(10);
        QObject::connect(&Timer_, &QTimer::timeout, [this] {
            if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Texts.append(Box->text());
                Icons.append(Box->icon());
                Box->done(QMessageBox::Ok);
            }
        });
        Timer_.start();
    }
    QStringList Texts;
    QList<QMessageBox::Icon> Icons;

private:
    QTimer Timer_;
};

/// Runs Action from the event loop as soon as control gets back to it (e.g. inside a pump).
inline void Soon(std::function<void()> Action) {
    QTimer::singleShot(0, std::move(Action));
}

/// True when every pixel of Image is white.
inline bool IsWhite(const QImage& Image) {
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
}

} // namespace wireplot::testsupport
