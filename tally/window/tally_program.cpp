/*
 * Gives the shared program runner the application's name, a second name in lower case, and a
 * factory that builds the tally window on the message boxes the runner hands over; the caller's
 * `runWindow` passes through unchanged.
 */
#include "tally_program.h"

#include "tally_window.h"
#include "window_common/program.h"

namespace {

const QString kApplicationName = QStringLiteral("Sumvik");

}  // namespace

void NameTallyApplication() {
    window_common::NameApplication(kApplicationName);
}

int RunTallyProgram(int argc, char** argv, const std::function<int(QWidget&)>& runWindow) {
    return window_common::RunProgram(argc, argv,
                                     {kApplicationName, QStringLiteral("sumvik"),
                                      [](window_common::MessageBoxes& messages) {
                                          return std::make_unique<tally::TForm1>(messages);
                                      }},
                                     runWindow);
}
