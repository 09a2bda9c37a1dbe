// Sumvik, the tally program: one window over the working folder it is started in.
#include <QApplication>

#include "tally/window/tally_window.h"
#include "window_common/message_boxes.h"
#include "window_common/program_icon.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The title of the error boxes. Not the display name: Qt would add that to the caption.
    QApplication::setApplicationName(QStringLiteral("Sumvik"));
    QApplication::setWindowIcon(window_common::ProgramIcon(QStringLiteral("sumvik")));

    window_common::QtMessageBoxes messages;
    tally::TForm1 window(messages);
    messages.SetParent(&window);
    window.show();
    return QApplication::exec();
}
