// A window's tab order, written as the list of its controls.
#pragma once

#include <QWidget>
#include <initializer_list>
#include <utility>
#include <vector>

namespace window_common {

// One stop or more of a window's tab order: a control, or controls that follow one another
// (a question box's answer controls).
class TabStops {
  public:
    // Not explicit, so that an order reads as the plain list of its controls.
    TabStops(QWidget* control) : controls_{control} {}
    TabStops(std::vector<QWidget*> controls) : controls_(std::move(controls)) {}

    const std::vector<QWidget*>& Controls() const { return controls_; }

  private:
    std::vector<QWidget*> controls_;
};

// Tab runs through the controls in the given order.
void ChainTabOrder(std::initializer_list<TabStops> order);

}  // namespace window_common
