// A user's mouse clicks and key presses for the window tests, delivered to the widget as Qt
// delivers input, and waits for a window to come on screen. Qt's own test library is not
// part of every Qt the window tests run on (the static Qt of the Windows build has none).
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <Qt>

class QWidget;

namespace test_support {

// A left click at `at` in the widget's coordinates; by default at its centre.
void Click(QWidget* widget, QPoint at = {});
void KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Scrolls the window's question area (and with it, sideways, the top band) until the point
// `at` of the control (by default its centre) is in view, then clicks the window there as a
// user does: on whatever it shows at that point, and giving the focus as a click does. Fails,
// naming what lies there instead, when that is not the control or a part of it.
::testing::AssertionResult ClickInView(QWidget& window, QWidget* control, QPoint at = {});

// Wait, with a generous bound, until the window is exposed or is the active window.
bool WaitForExposed(QWidget* window);
bool WaitForActive(QWidget* window);

}  // namespace test_support
