#include "answer_program.h"

#include <QApplication>

#include "answer_window.h"
#include "window_common/message_boxes.h"
#include "window_common/program_icon.h"

void NameAnswerApplication() {
    QApplication::setApplicationName(QStringLiteral("Dovrel"));
    // No display name: Qt would add it to the title of every window and box that does not end
    // with it. Each window and box has its own title; the task bar shows the window's.
    QApplication::setApplicationDisplayName(QString());
}

int RunAnswerProgram(int argc, char** argv, const std::function<int(QWidget&)>& runWindow) {
    QApplication application(argc, argv);
    NameAnswerApplication();
    QApplication::setWindowIcon(window_common::ProgramIcon(QStringLiteral("dovrel")));

    // An error while the window is being filled comes before the window is shown,
    // so that box has no owner; later boxes are modal over the window.
    window_common::QtMessageBoxes messages;
    TForm1 form(messages);
    messages.SetParent(&form);
    if (runWindow) {
        return runWindow(form);
    }
    form.show();
    return QApplication::exec();
}
