// The stacking order of overlapping sibling controls.
#pragma once

#include <QWidget>
#include <initializer_list>

namespace window_common {

// Stacks siblings in the given order, lowest first.
void StackInOrder(std::initializer_list<QWidget*> lowestFirst);

}  // namespace window_common
