// Texts shown as written on controls that would take "&" as a shortcut mark.
#pragma once

#include <QString>

namespace window_common {

// Buttons, group boxes, radio buttons and check boxes take "&" as the mark of a keyboard
// shortcut. Questionnaire texts are shown as written: "A&B" stays "A&B" and is no shortcut.
QString Literal(QString text);

}  // namespace window_common
