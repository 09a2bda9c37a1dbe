// Presentation remotes and keyboards step through the questions: ← and PageUp go back,
// → and PageDown go on, whichever control has the focus.
#pragma once

#include <QObject>
#include <functional>

namespace tally {

class PresentationKeys : public QObject {
    Q_OBJECT
  public:
    // `active` says whether the keys step now; `previous` and `next` do the steps.
    PresentationKeys(std::function<bool()> active, std::function<void()> previous,
                     std::function<void()> next, QObject* parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<bool()> active_;
    std::function<void()> previous_;
    std::function<void()> next_;
};

}  // namespace tally
