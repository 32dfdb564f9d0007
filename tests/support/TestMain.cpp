// GoogleTest entry point that runs the tests inside a Qt application object, so timers, signals and
// QSettings behave as in the program. GUI test executables build this file with KT_TEST_GUI.
#include <QStandardPaths>
#include <gtest/gtest.h>
#ifdef KT_TEST_GUI
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

int main(int argc, char** argv) {
    // Keep the user's real settings and data out of every test run.
    QStandardPaths::setTestModeEnabled(true);
#ifdef KT_TEST_GUI
    // CTest lists the tests by running the executable without the test environment: without a display
    // the widgets still need a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    App app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
