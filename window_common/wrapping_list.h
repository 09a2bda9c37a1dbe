// The list of free-text answers, each wrapped to be seen whole.
#pragma once

#include <QRect>
#include <QString>

class QListWidget;
class QWidget;

namespace window_common {

// Items that wrap onto further lines within the list's width, each line `lineHeight` high:
// every item is seen whole, without a horizontal scroll bar. A thin line with a gap on either
// side (kItemSeparation in all) parts each item from the next, so that the lines of two answers
// never read as one.
QListWidget* MakeWrappingList(QWidget* parent, const QString& name, const QRect& place,
                              int lineHeight);
inline constexpr int kItemSeparation = 9;

}  // namespace window_common
