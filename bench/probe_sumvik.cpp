// Sumvik's start-up up to its first shown window, then it quits.
#include <QApplication>

#include "startup_probe.h"
#include "tally/window/tally_window.h"
#include "window_common/message_boxes.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sumvik"));

    window_common::QtMessageBoxes messages;
    tally::TForm1 window(messages);
    messages.SetParent(&window);
    return bench::ShowAndQuitWhenShown(window);
}
