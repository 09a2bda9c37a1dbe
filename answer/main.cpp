// Dovrel, the answer program: one window that shows the questionnaire and writes the answers.
#include <QApplication>

#include "answer_window.h"
#include "window_common/message_boxes.h"
#include "window_common/program_icon.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dovrel"));
    QApplication::setWindowIcon(window_common::ProgramIcon(QStringLiteral("dovrel")));

    // An error while the window is being filled comes before the window is shown,
    // so that box has no owner; later boxes are modal over the window.
    window_common::QtMessageBoxes messages;
    TForm1 form(messages);
    messages.SetParent(&form);
    form.show();
    return QApplication::exec();
}
