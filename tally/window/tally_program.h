// Sumvik's start: the application, its title, the one window and the event loop.
#pragma once

#include <functional>

class QWidget;

// Runs the tally program. `runWindow` shows the window and runs the event loop; by default
// until the window is closed. Returns the program's exit code.
int RunTallyProgram(int argc, char** argv, const std::function<int(QWidget&)>& runWindow = nullptr);

// The application's name, and no display name for Qt to add to window titles: the window is
// titled "校内アンケート　Sumvik", the confirmation box "確認" and the error box "Sumvik", exactly.
void NameTallyApplication();
