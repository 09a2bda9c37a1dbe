// Main of the window tests: one QApplication on Qt's offscreen platform for all tests, with
// the screens of test_screens.h.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <cstdio>
#include <fstream>
#include <string>

#include "test_screens.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Qt parts the platform's options at ":", so the file goes by a name without a drive
    // letter: in the current folder, one per process.
    const std::string screens = "window-test-screens-" + std::to_string(getpid()) + ".json";
    const bool offscreen = platform.isEmpty() || platform == "offscreen";
    if (offscreen) {
        std::ofstream(screens, std::ios::binary)
            << test_support::OffscreenScreensConfiguration().toStdString();
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screens.c_str());
    }
    QApplication application(argc, argv);
    if (offscreen) {
        std::remove(screens.c_str());
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
