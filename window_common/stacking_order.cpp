#include "stacking_order.h"

namespace window_common {

void StackInOrder(std::initializer_list<QWidget*> lowestFirst) {
    for (QWidget* widget : lowestFirst) {
        widget->raise();
    }
}

}  // namespace window_common
