// The wait cursor over the whole program while a piece of work runs: a tally or a deletion over
// a shared folder of many files can take a while, and the window takes no input meanwhile.
#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace window_common {

// Shows the wait cursor from its creation to its end. Made inside a guarded handler, it ends
// before an error box is shown, so the box has the usual cursor.
class WaitCursor {
  public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace window_common
