#include "tally_program.h"

#include <QApplication>

#include "tally/window/tally_window.h"
#include "window_common/message_boxes.h"
#include "window_common/program_icon.h"

void NameTallyApplication() {
    QApplication::setApplicationName(QStringLiteral("Sumvik"));
    // No display name: Qt would add it to the title of every window and box that does not end
    // with it ("確認 - Sumvik"). Each window and box has its own title; the task bar shows the
    // window's.
    QApplication::setApplicationDisplayName(QString());
}

int RunTallyProgram(int argc, char** argv, const std::function<int(QWidget&)>& runWindow) {
    QApplication application(argc, argv);
    NameTallyApplication();
    QApplication::setWindowIcon(window_common::ProgramIcon(QStringLiteral("sumvik")));

    window_common::QtMessageBoxes messages;
    tally::TForm1 window(messages);
    messages.SetParent(&window);
    if (runWindow) {
        return runWindow(window);
    }
    window.show();
    return QApplication::exec();
}
