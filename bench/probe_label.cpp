// A bare window with one line of Japanese text in the windows' font: the yardstick that,
// unlike the bare window, also pays for the font system (fontconfig, matching, glyphs).
#include <QApplication>
#include <QLabel>

#include "startup_probe.h"
#include "window_common/fonts.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("校内アンケート"));
    window.setFont(window_common::ProportionalGothic(12));
    return bench::ShowAndQuitWhenShown(window);
}
