// A user's mouse, wheel, keyboard and input method for the window tests, and waits for a window
// to come on screen. Everything reaches the window as the window system hands it to Qt: a click
// or a wheel turn goes to whatever the window shows at that point, a key to whatever control
// has the focus of the active window, and text typed through an input method to that control
// as the input method commits it. Qt's own test library is not part of every Qt the window
// tests run on (the static Qt of the Windows build has none).
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

class QListWidget;
class QWidget;

namespace test_support {

// A key pressed and released on the keyboard: it goes to the window's focused control (or the
// window itself when none has the focus), shortcuts first, as a key from the system does. Sends
// nothing and fails when the window is not the active one, where no key of the keyboard goes.
::testing::AssertionResult PressKey(QWidget& window, Qt::Key key,
                                    Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Types the text into whatever has the window's focus, as a pupil does: printable ASCII key by
// key (with its text, Shift for capitals), "\n" as Enter, and every run of other characters
// (Japanese and the like) as a Japanese input method gives it: first as the text being
// converted, then committed, each an input-method event to the focused control. Fails when the
// focused control takes no typed text.
::testing::AssertionResult TypeText(QWidget& window, const QString& text);

// Clicks the control where the window shows it (scrolled into view) and types the text there.
::testing::AssertionResult TypeInto(QWidget& window, QWidget* control, const QString& text);

// Clicks the control, selects all it holds (Ctrl+A) and types the text over it; an empty text
// deletes what was selected.
::testing::AssertionResult ReplaceText(QWidget& window, QWidget* control, const QString& text);

// Clicks the control, selects all it holds and pastes the text over it from the clipboard
// (Ctrl+V), as a text copied from elsewhere arrives, line breaks and all.
::testing::AssertionResult PasteInto(QWidget& window, QWidget* control, const QString& text);

// Presses Tab until the control has the focus: fails when a whole round of the window's tab
// order passes it by.
::testing::AssertionResult TabTo(QWidget& window, QWidget* control);

// Clicks the list's row where the window shows it, scrolled into view: on a check list it
// ticks or unticks the item, on any list it makes the row the current one.
::testing::AssertionResult ClickListRow(QWidget& window, QListWidget* list, int row);

// Turns the mouse wheel by `notches` over the centre of the control where the window shows it:
// positive notches scroll towards the end (down, or right for `Qt::Horizontal`, a tilted wheel
// or a touchpad's sideways swipe). Fails, turning nothing, as ClickWhereShown does.
::testing::AssertionResult TurnWheel(QWidget& window, QWidget* over, int notches,
                                     Qt::Orientation orientation = Qt::Vertical);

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
