// A key held down, its repeats reported each way a window system may report them.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <ostream>

namespace wireplot::testsupport {

/// How the repeats of a key held down reach the program.
enum class TRepeats {
    FlaggedPresses, // presses flagged as repeats, no release between
    FlaggedPairs,   // a release and a press, both flagged as a repeat's
    Pairs,          // a release and a press, neither flagged: a busy machine, a remote display
    Presses,        // presses not flagged, no release between
};

struct TRepeatWay {
    const char* Name;
    TRepeats Way;
};

inline constexpr TRepeatWay RepeatWays[] = {
    {"FlaggedPresses", TRepeats::FlaggedPresses},
    {"FlaggedPairs", TRepeats::FlaggedPairs},
    {"Pairs", TRepeats::Pairs},
    {"Presses", TRepeats::Presses},
};

inline void PrintTo(const TRepeatWay& Way, std::ostream* Out) {
    *Out << Way.Name;
}

/// The time between two repeats at the keyboard's rate, in milliseconds.
inline int RepeatPeriod() {
    return 1000 / std::max(QGuiApplication::styleHints()->keyboardAutoRepeatRate(), 1);
}

/// Target's window gets the keyboard back, as it does once a dialog has closed.
inline void GiveKeyboardBack(QWidget* Target) {
    QWidget* Window = Target->window();
    if (QApplication::activeModalWidget() || QApplication::activeWindow() == Window) return;
    Window->activateWindow();
    (void)QTest::qWaitForWindowActive(Window);
}

/// One repeat of Key, with Modifiers, on Target.
inline void RepeatKey(QWidget* Target, int Key, Qt::KeyboardModifiers Modifiers, TRepeats Way) {
    const bool Flagged = Way == TRepeats::FlaggedPresses || Way == TRepeats::FlaggedPairs;
    if (Way == TRepeats::FlaggedPairs || Way == TRepeats::Pairs)
        QTest::simulateEvent(Target, false, Key, Modifiers, QString(), Flagged);
    QTest::simulateEvent(Target, true, Key, Modifiers, QString(), Flagged);
}

/// Presses Key on Target and holds it down for Repeats repeats at the keyboard's rate, reported
/// Way, then lets it go. The first few come as soon as control is back in the event loop:
/// inside what the press started, when that handles messages meanwhile (a page being sent).
/// Before each, Target's window gets the keyboard back if a dialog the press opened took it.
inline void HoldKey(QWidget* Target, int Key, Qt::KeyboardModifiers Modifiers, TRepeats Way,
                    int Repeats = 12) {
    const QPointer<QWidget> Held(Target);
    const auto Again = [Held, Key, Modifiers, Way] {
        if (!Held) return;
        GiveKeyboardBack(Held);
        RepeatKey(Held, Key, Modifiers, Way);
    };
    QTimer::singleShot(0, [Again] {
        for (int k = 0; k < 3; ++k)
            Again();
    });
    QTest::simulateEvent(Target, true, Key, Modifiers, QString(), false);
    for (int k = 0; k < Repeats; ++k) {
        QTest::qWait(RepeatPeriod());
        Again();
    }
    if (Held) QTest::simulateEvent(Target, false, Key, Modifiers, QString(), false);
}

/// Two presses of Key, a second apart, each let go after a tenth of a second.
inline void PressTwiceASecondApart(QWidget* Target, int Key, Qt::KeyboardModifiers Modifiers) {
    const QPointer<QWidget> Pressed(Target);
    for (int Press = 0; Press < 2 && Pressed; ++Press) {
        if (Press > 0) QTest::qWait(900);
        GiveKeyboardBack(Pressed);
        QTest::simulateEvent(Pressed, true, Key, Modifiers, QString(), false);
        QTest::qWait(100);
        if (Pressed) QTest::simulateEvent(Pressed, false, Key, Modifiers, QString(), false);
    }
}

} // namespace wireplot::testsupport
