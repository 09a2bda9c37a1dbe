// The start both programs share: the application and its name, its icon, the one main window
// over one set of message boxes, and the event loop.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace window_common {

class MessageBoxes;

// The application's name, and no display name for Qt to add to window titles: every window and
// box is titled exactly as it says, and the task bar shows the window's own title.
void NameApplication(const QString& name);

struct Program {
    QString Name;      // the application's name
    QString IconName;  // the program's icon (ProgramIcon)
    std::function<std::unique_ptr<QWidget>(MessageBoxes& messages)> MakeWindow;
};

// Runs a program. `runWindow` shows the window and runs the event loop; by default until the
// window is closed. Returns the program's exit code.
int RunProgram(int argc, char** argv, const Program& program,
               const std::function<int(QWidget&)>& runWindow);

}  // namespace window_common
