// The least a Qt Widgets program does to show a window: the yardstick for the start-ups.
#include <QApplication>
#include <QWidget>

#include "startup_probe.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    return bench::ShowAndQuitWhenShown(window);
}
