// What the start-up probes share: run the event loop only until the window is first on screen.
#pragma once

class QWidget;

namespace bench {

// Shows the window and runs the event loop until the window has been exposed and painted for
// the first time. Returns the loop's exit code: 0, or 2 when nothing was shown within ten
// seconds.
int ShowAndQuitWhenShown(QWidget& window);

}  // namespace bench
