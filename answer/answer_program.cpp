/*
 * Starts the answer program by giving window_common::RunProgram its names, a factory for the
 * TForm1 window and the caller's runWindow; NameAnswerApplication sets the same application name
 * without starting anything.
 */
#include "answer_program.h"

#include "answer_window.h"
#include "window_common/program.h"

namespace {

const QString kApplicationName = QStringLiteral("Dovrel");

}  // namespace

void NameAnswerApplication() {
    window_common::NameApplication(kApplicationName);
}

int RunAnswerProgram(int argc, char** argv, const std::function<int(QWidget&)>& runWindow) {
    return window_common::RunProgram(
        argc, argv,
        {kApplicationName, QStringLiteral("dovrel"),
         [](window_common::MessageBoxes& messages) { return std::make_unique<TForm1>(messages); }},
        runWindow);
}
