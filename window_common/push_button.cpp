#include "push_button.h"

#include <QKeyEvent>

#include "focus_ring.h"

namespace window_common {

PushButton::PushButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    new FocusRing(this, kFocusInset);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // One click per press: a held key does not send or tally again and again.
        if (!event->isAutoRepeat()) {
            click();
        }
        return;
    }
    QPushButton::keyPressEvent(event);
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QFont& font, const QRect& place) {
    auto* button = new PushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setFont(font);
    button->setAutoDefault(false);
    return button;
}

}  // namespace window_common
