// Whether a control's focus is seen: measured, as a pupil's eye takes it, from grabs of the window
// in the screen's own pixels (at any display scaling) before and after the control takes the
// focus, with the contrast ratio of the Web Content Accessibility Guidelines.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QRect>

class QListWidget;
class QWidget;

namespace test_support {

// The contrast ratio of two colours (1 to 21), from their relative luminance.
double ContrastRatio(const QColor& first, const QColor& second);

// The least contrast a focus indicator must have, against the unfocused state and against the
// colours on either side of it.
inline constexpr double kLeastFocusContrast = 3.0;

// Gives the control the focus from no focus at all and checks what that changed in the window:
// nothing outside `area` (the control's rectangle, or an item's, in the control's coordinates),
// so that nothing moved; and along each side of `area`, within the outer `depth` pixels (Qt's,
// scaled to the screen's), a line of pixels that changed by at least 3:1 and stands at least
// 3:1 against the colours just outside and just inside it, along at least 90 % of the side
// between the corners' `depth` (a check box may cover the rest).
::testing::AssertionResult ShowsFocusIndicator(QWidget& window, QWidget& control, const QRect& area,
                                               int depth);

// Gives the list the focus from no focus at all and checks that what that changed in the window
// keeps clear of the text of the list's current item: no changed pixel lies on a pixel of the
// item's glyphs, or next to one (of its eight neighbours), in the screen's own pixels. The
// glyphs' pixels are those the item shows with its text and not with an empty one. Fails also
// when the focus changed nothing.
::testing::AssertionResult FocusKeepsClearOfItemText(QWidget& window, QListWidget& list);

}  // namespace test_support
