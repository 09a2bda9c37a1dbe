// The check list a pupil ticks choices in.
#pragma once

#include <QRect>
#include <QString>

class QListWidget;
class QWidget;

namespace window_common {

// A list of check boxes for young pupils: a click anywhere on an item, or Space on the current
// item, ticks or unticks it, and no item is ever drawn as selected, so only the tick says
// what is chosen. While the list has the focus, the focus ring marks the current item. Each
// tick and untick is sent to a screen reader as a change of the item's "checked" state.
QListWidget* MakeCheckList(QWidget* parent, const QString& name, const QRect& place,
                           int itemHeight);

}  // namespace window_common
