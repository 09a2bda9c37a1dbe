#include "test_screens.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <cmath>
#include <stdexcept>

namespace test_support {

namespace {

constexpr int kBaseDpi = 96;
// Screens lie side by side in the system's pixels, far enough apart not to touch.
constexpr int kScreenSpacing = 2000;

}  // namespace

QString ScreenName(const TestScreen& screen) {
    return QStringLiteral("%1x%2 at %3 %").arg(screen.Width).arg(screen.Height).arg(screen.Percent);
}

QScreen* FindScreen(const TestScreen& wanted) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == ScreenName(wanted)) {
            return screen;
        }
    }
    throw std::runtime_error("no screen " + ScreenName(wanted).toStdString());
}

bool InsideInSystemPixels(const QRect& scaled, const QScreen& screen, const TestScreen& system) {
    const double scale = system.Percent / 100.0;
    const QPoint origin = screen.geometry().topLeft();  // the same in both coordinates
    const long left = std::lround((scaled.x() - origin.x()) * scale);
    const long top = std::lround((scaled.y() - origin.y()) * scale);
    const long right = left + std::lround(scaled.width() * scale);
    const long bottom = top + std::lround(scaled.height() * scale);
    return left >= 0 && top >= 0 && right <= system.Width && bottom <= system.Height;
}

QString OffscreenScreensConfiguration() {
    QJsonArray screens;
    int left = 0;
    for (const TestScreen& screen : kTestScreens) {
        // Qt scales by the logical dots per inch, as on Windows: 120 dpi is 125 %.
        screens.append(QJsonObject{
            {QStringLiteral("name"), ScreenName(screen)},
            {QStringLiteral("x"), left},
            {QStringLiteral("y"), 0},
            {QStringLiteral("width"), screen.Width},
            {QStringLiteral("height"), screen.Height},
            {QStringLiteral("logicalDpi"), kBaseDpi * screen.Percent / 100},
            {QStringLiteral("logicalBaseDpi"), kBaseDpi},
        });
        left += kScreenSpacing;
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("screens"), screens}}).toJson());
}

}  // namespace test_support
