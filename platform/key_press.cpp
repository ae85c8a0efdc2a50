#include "platform/key_press.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace wireplot::platform {

namespace {

// A key on the keyboard: its scan code where the window system gives one, the same whatever
// the modifiers make of it; else the key as Qt names it.
struct TKeyId {
    quint32 Scan;
    int Key;
    bool operator==(const TKeyId&) const = default;
    bool operator<(const TKeyId& Other) const {
        return std::tie(Scan, Key) < std::tie(Other.Scan, Other.Key);
    }
};

TKeyId IdOf(const QKeyEvent& Event) {
    if (Event.nativeScanCode() != 0) return {Event.nativeScanCode(), 0};
    return {0, Event.key()};
}

// When a key event happened: by this program's clock when it is handled, and by the window
// system's where it gives one, which stays true however late the event is handled. Both count
// milliseconds and wrap alike.
struct TTime {
    quint32 Here;
    std::optional<quint32> System;
};

// Milliseconds from Earlier to Later, by the window system's clock where both have it.
quint32 Between(const TTime& Earlier, const TTime& Later) {
    if (Earlier.System && Later.System) return *Later.System - *Earlier.System;
    return Later.Here - Earlier.Here;
}

struct TKeyState {
    bool Down = false;
    bool Armed = false; // a press while the key was up, not yet used by a command
    bool Soon = false;  // that press came soon after the key was let go: a repeat, or a toggle
                        // pressed twice quickly
    std::optional<TTime> ReleasedAt;
    bool ReleasedEverywhere = false; // else in ReleasedIn, with ReleasedWith, alone
    QPointer<QObject> ReleasedIn;    // the window the key was let go in
    Qt::KeyboardModifiers ReleasedWith;
};

// The modifiers that make another shortcut of the same key.
Qt::KeyboardModifiers ModifiersOf(const QKeyEvent& Event) {
    return Event.modifiers() &
           (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// The window a key event goes to, the same for the window and its widgets.
QObject* WindowOf(QObject* Receiver) {
    if (auto* Widget = qobject_cast<QWidget*>(Receiver)) {
        QWidget* Top = Widget->window();
        if (QWindow* Handle = Top->windowHandle()) return Handle;
        return Top;
    }
    return Receiver;
}

// Shortcuts and actions that do not repeat act once per press.
bool OncePerPress(const QObject* Owner) {
    if (const auto* Action = qobject_cast<const QAction*>(Owner)) return !Action->autoRepeat();
    if (const auto* Shortcut = qobject_cast<const QShortcut*>(Owner))
        return !Shortcut->autoRepeat();
    return false;
}

// A key that clicks a button that does not repeat, where that button has the focus.
bool ClicksOnce(const QObject* Receiver, int Key) {
    const auto* Button = qobject_cast<const QAbstractButton*>(Receiver);
    return Button && !Button->autoRepeat() &&
           (Key == Qt::Key_Space || Key == Qt::Key_Select || Key == Qt::Key_Return ||
            Key == Qt::Key_Enter);
}

class TPressGuard final : public QObject {
public:
    explicit TPressGuard(QObject* Parent) : QObject(Parent) { Clock_.start(); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        switch (Event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (Watched->isWidgetType() || Watched->isWindowType()) {
                auto* Key = static_cast<QKeyEvent*>(Event);
                Pressed(Watched, *Key);
                if (Event->type() == QEvent::KeyPress && ClicksOnce(Watched, Key->key()) &&
                    !Take(Key->key(), Watched)) {
                    Event->accept();
                    return true;
                }
            }
            break;
        case QEvent::KeyRelease:
            if (Watched->isWidgetType() || Watched->isWindowType())
                Released(Watched, *static_cast<QKeyEvent*>(Event));
            break;
        case QEvent::Shortcut:
            if (OncePerPress(Watched)) {
                const QKeySequence& Keys = static_cast<QShortcutEvent*>(Event)->key();
                if (!Keys.isEmpty() && !Take(Keys[Keys.count() - 1].key(), Watched)) return true;
            }
            break;
        case QEvent::ApplicationStateChange:
            // A key let go while another program has the keyboard is never seen let go here:
            // every key counts as let go now, in every window.
            if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
                const TTime At{quint32(Clock_.elapsed()), std::nullopt};
                for (auto& [Id, State] : Keys_)
                    if (State.Down) State = {false, false, false, At, true, nullptr, {}};
                Latest_.reset();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    TTime Now(const QKeyEvent& Event) const {
        TTime At{quint32(Clock_.elapsed()), std::nullopt};
        if (Event.timestamp() != 0) At.System = quint32(Event.timestamp());
        return At;
    }

    // Seen once for the window and again for each widget the press goes to: only the first
    // of a key that was up decides whether it counts.
    void Pressed(QObject* Receiver, const QKeyEvent& Event) {
        if (Event.key() == 0 && Event.nativeScanCode() == 0) return;
        const TKeyId Id = IdOf(Event);
        Latest_ = {Id, Event.key()};
        TKeyState& State = Keys_[Id];
        if (State.Down) return;
        State.Down = true;
        const bool SoonAfterRelease =
            State.ReleasedAt &&
            (State.ReleasedEverywhere || (State.ReleasedIn == WindowOf(Receiver) &&
                                          State.ReleasedWith == ModifiersOf(Event))) &&
            Between(*State.ReleasedAt, Now(Event)) <= quint32(RepeatGap());
        State.Armed = !Event.isAutoRepeat();
        State.Soon = SoonAfterRelease;
    }

    // A release flagged as a repeat's is taken as one all the same: the press after it does
    // not count either way, and a key is never left down by a flag set wrongly.
    void Released(QObject* Receiver, const QKeyEvent& Event) {
        if (Event.key() == 0 && Event.nativeScanCode() == 0) return;
        const TKeyId Id = IdOf(Event);
        Keys_[Id] = {
            false, false, false, Now(Event), false, WindowOf(Receiver), ModifiersOf(Event)};
        if (Latest_ && Latest_->first == Id) Latest_.reset();
    }

    // Whether the command of Key, given by Owner, acts: once for a press that counts. A
    // switch (a checkable action) also acts on a press soon after a release, so that two
    // quick presses leave it where it was; a command with side effects does not. A command
    // not brought by a key seen here (sent by the program itself) always acts.
    bool Take(int Key, const QObject* Owner) {
        if (!Latest_ || Latest_->second != Key) return true;
        TKeyState& State = Keys_[Latest_->first];
        const auto* Action = qobject_cast<const QAction*>(Owner);
        const bool Switch = Action && Action->isCheckable();
        return std::exchange(State.Armed, false) && (Switch || !State.Soon);
    }

    std::map<TKeyId, TKeyState> Keys_;
    // The key of the latest press, and its name: the press whose command is being handled.
    std::optional<std::pair<TKeyId, int>> Latest_;
    QElapsedTimer Clock_;
};

} // namespace

void OneCommandPerPress() {
    static QPointer<TPressGuard> Guard;
    QCoreApplication* Program = QCoreApplication::instance();
    if (Guard || !Program) return;
    Guard = new TPressGuard(Program);
    Program->installEventFilter(Guard);
}

int RepeatGap() {
    const QStyleHints* Hints = QGuiApplication::styleHints();
    constexpr int Most = 500;
    const int Rate = std::max(Hints->keyboardAutoRepeatRate(), 1);
    const int TwoRepeats = std::min(2 * ((1000 + Rate - 1) / Rate), Most);
    return std::clamp(Hints->keyboardInputInterval(), TwoRepeats, Most);
}

} // namespace wireplot::platform
