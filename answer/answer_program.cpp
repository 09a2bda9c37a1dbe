#include "answer_program.h"

#include <QApplication>

#include "answer_window.h"
#include "window_common/message_boxes.h"
#include "window_common/program_icon.h"

void NameAnswerApplication() {
    QApplication::setApplicationName(QStringLiteral("Dovrel"));
    // Qt adds the display name to window captions that do not end with it; this one does.
    QApplication::setApplicationDisplayName(QStringLiteral("回答用紙"));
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
