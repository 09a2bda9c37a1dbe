#include "program.h"

#include <QApplication>
#include <QWidget>

#include "message_boxes.h"
#include "program_icon.h"

namespace window_common {

void NameApplication(const QString& name) {
    QApplication::setApplicationName(name);
    QApplication::setApplicationDisplayName(QString());
}

int RunProgram(int argc, char** argv, const Program& program,
               const std::function<int(QWidget&)>& runWindow) {
    QApplication application(argc, argv);
    NameApplication(program.Name);
    QApplication::setWindowIcon(ProgramIcon(program.IconName));

    // An error while the window is being filled comes before the window is shown, so that box
    // has no owner; later boxes are modal over the window.
    QtMessageBoxes messages;
    const std::unique_ptr<QWidget> window = program.MakeWindow(messages);
    messages.SetParent(window.get());
    if (runWindow) {
        return runWindow(*window);
    }
    window->show();
    return QApplication::exec();
}

}  // namespace window_common
