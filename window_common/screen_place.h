// Where a window lies on its screen: wholly inside the screen's available area (the screen
// without the task bar), whatever the display scaling. At 125 %, 150 % or 200 % a window laid
// out for 100 % is larger than many school laptops' screens; it is then shrunk to the area,
// and its scroll bars reach what no longer fits.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace window_common {

// The window's frame for a client area of `clientSize` whose frame's top left corner is meant to
// be at `frameCorner` (global), moved and shrunk as little as needed to lie inside `available`.
// `frame` is the width of the frame's edges around the client area.
QRect ClientPlaceInside(const QRect& available, const QMargins& frame, QPoint frameCorner,
                        QSize clientSize);

// Gives the window the client size, keeping its frame where it is, but inside the available
// area of its screen. Before the window is on screen it only resizes it: it is placed when shown.
// A maximized, full-screen or minimized window keeps the size the system gives it.
void ResizeWithinScreen(QWidget* window, QSize clientSize);
// The client size ResizeWithinScreen would give the window.
QSize ClientSizeWithinScreen(const QWidget* window, QSize clientSize);

// Places a window that is being shown for the first time (its system window exists, so its frame
// is known): its frame at `designedCorner` from its screen's top left corner, moved and shrunk
// into the screen's available area where it would not fit there.
void PlaceOnScreen(QWidget* window, QPoint designedCorner);

}  // namespace window_common
