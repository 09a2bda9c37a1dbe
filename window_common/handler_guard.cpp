#include "handler_guard.h"

namespace window_common {

void ShowErrorBox(MessageBoxes& messages, const QString& applicationTitle,
                  const std::exception& error) {
    try {
        messages.ShowError(applicationTitle,
                           FromCp932(questionnaire::ErrorBoxText(questionnaire::ErrorText(error))));
    } catch (...) {
        // Showing the error failed as well (out of memory); nothing more can be said.
    }
}

}  // namespace window_common
