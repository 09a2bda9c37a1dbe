// Dovrel's start-up up to its first shown window, then it quits.
#include <QApplication>

#include "answer_window.h"
#include "startup_probe.h"
#include "window_common/message_boxes.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dovrel"));

    window_common::QtMessageBoxes messages;
    TForm1 form(messages);
    messages.SetParent(&form);
    return bench::ShowAndQuitWhenShown(form);
}
