#include "tab_order.h"

namespace window_common {

void ChainTabOrder(std::initializer_list<TabStops> order) {
    QWidget* previous = nullptr;
    for (const TabStops& stops : order) {
        for (QWidget* control : stops.Controls()) {
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, control);
            }
            previous = control;
        }
    }
}

}  // namespace window_common
