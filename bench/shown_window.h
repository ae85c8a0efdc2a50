// A program's window, shown and painted once, for as long as a benchmark runs.
#pragma once

#include <QCoreApplication>
#include <QTest>

template <class TWindow> struct TShownWindow {
    TShownWindow() {
        Window.show();
        (void)QTest::qWaitForWindowExposed(&Window);
        QCoreApplication::processEvents();
    }
    TWindow Window;
};
