// main() of the Qt-based tests: a real QApplication on the offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

#include "wireplot/kernel/algebra.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    kernel::SetTolerance(1e-6);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
