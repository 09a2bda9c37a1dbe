// A user's mouse clicks and key presses for the window tests, delivered to the widget as Qt
// delivers input, and waits for a window to come on screen. Qt's own test library is not
// part of every Qt the window tests run on (the static Qt of the Windows build has none).
#pragma once

#include <QPoint>
#include <Qt>

class QWidget;

namespace test_support {

// A left click at `at` in the widget's coordinates; by default at its centre.
void Click(QWidget* widget, QPoint at = {});
void KeyClick(QWidget* widget, Qt::Key key);

// Wait, with a generous bound, until the window is exposed or is the active window.
bool WaitForExposed(QWidget* window);
bool WaitForActive(QWidget* window);

}  // namespace test_support
