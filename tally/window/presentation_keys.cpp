#include "presentation_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <utility>

namespace tally {

PresentationKeys::PresentationKeys(std::function<bool()> active, std::function<void()> previous,
                                   std::function<void()> next, QObject* parent)
    : QObject(parent),
      active_(std::move(active)),
      previous_(std::move(previous)),
      next_(std::move(next)) {}

bool PresentationKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !active_()) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_PageUp:
            previous_();
            return true;
        case Qt::Key_Right:
        case Qt::Key_PageDown:
            next_();
            return true;
        default:
            return false;
    }
}

}  // namespace tally
