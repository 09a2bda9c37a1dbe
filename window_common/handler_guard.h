// Runs a window's handler so that no exception reaches Qt's event loop: a failure ends the
// handler where it occurred and is shown in the application's standard error box, with the name
// of the file it came from on a second line when it came from one.
#pragma once

#include <QString>
#include <exception>

#include "message_boxes.h"
#include "questionnaire/errors.h"
#include "text_codec.h"

namespace window_common {

void ShowErrorBox(MessageBoxes& messages, const QString& applicationTitle,
                  const std::exception& error);

template <typename Handler>
void RunGuarded(MessageBoxes& messages, const QString& applicationTitle, Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(messages, applicationTitle, error);
    }
}

}  // namespace window_common
