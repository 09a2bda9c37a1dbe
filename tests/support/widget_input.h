// A user's mouse clicks and key presses for the window tests, and waits for a window to come
// on screen: a click reaches the window as the window system hands Qt a click, a key press the
// widget it is given to. Qt's own test library is not
// part of every Qt the window tests run on (the static Qt of the Windows build has none).
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <Qt>

class QWidget;

namespace test_support {

// A key pressed and released on the widget.
void KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Clicks the window where it shows the point `at` of the control (by default its centre), as a
// user does: on whatever it shows at that point, and giving the focus as a click does. Clicks
// nothing and fails, saying why, when the control is hidden or disabled, when the point lies
// outside the window's view, or when something else lies there.
::testing::AssertionResult ClickWhereShown(QWidget& window, QWidget* control, QPoint at = {});

// Scrolls the window's question area (and with it, sideways, the top band) until the area of
// the control (in its coordinates) is in view, as far as the window is large enough.
::testing::AssertionResult ScrollIntoView(QWidget& window, QWidget* control, const QRect& area);

// Scrolls the point `at` of the control (by default its centre) into view as ScrollIntoView
// does, then clicks it there as ClickWhereShown does.
::testing::AssertionResult ClickInView(QWidget& window, QWidget* control, QPoint at = {});

// Wait, with a generous bound, until the window is exposed or is the active window.
bool WaitForExposed(QWidget* window);
bool WaitForActive(QWidget* window);

}  // namespace test_support
