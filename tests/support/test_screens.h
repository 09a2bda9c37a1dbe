// The screens the window tests run on (Qt's offscreen platform, configured at start by
// window_test_main): first a 1920 × 1080 screen at 100 %, the primary screen on which every
// window opens unless a test puts it on another; then the screens of school laptops and
// classroom computers at the display scalings Windows offers.
#pragma once

#include <QRect>
#include <QString>
#include <array>
#include <ostream>
#include <string>

class QScreen;

namespace test_support {

struct TestScreen {
    int Width;  // in the system's pixels
    int Height;
    int Percent;  // the display scaling: 125 % is 120 dpi, 150 % 144 dpi, 200 % 192 dpi
};

inline constexpr std::array<TestScreen, 8> kTestScreens{{
    {1920, 1080, 100},
    {1366, 768, 100},
    {1366, 768, 125},
    {1366, 768, 150},
    {1366, 768, 200},
    {1920, 1080, 125},
    {1920, 1080, 150},
    {1920, 1080, 200},
}};

// "1366x768 at 125 %".
QString ScreenName(const TestScreen& screen);

// A test's name for its screen parameter: "1366x768at125".
template <typename ParamInfo>
std::string ScreenTestName(const ParamInfo& tested) {
    return QStringLiteral("%1x%2at%3")
        .arg(tested.param.Width)
        .arg(tested.param.Height)
        .arg(tested.param.Percent)
        .toStdString();
}

inline void PrintTo(const TestScreen& screen, std::ostream* out) {
    *out << ScreenName(screen).toStdString();
}

// The screen of that name; throws when the tests run on other screens.
QScreen* FindScreen(const TestScreen& screen);

// Whether the rectangle, in Qt's scaled coordinates on `screen`, lies inside the test screen
// also in the system's own pixels, as the system gets it: Qt scales and rounds positions from
// the screen's corner and sizes on their own.
bool InsideInSystemPixels(const QRect& scaled, const QScreen& screen, const TestScreen& system);

// The offscreen platform's configuration of kTestScreens, as JSON.
QString OffscreenScreensConfiguration();

}  // namespace test_support
