#include "radio_button.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cstddef>
#include <vector>

#include "focus_ring.h"

namespace window_common {

RadioButton::RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
#ifdef Q_OS_WIN
    connect(this, &QAbstractButton::toggled, this, [this](bool chosen) {
        if (chosen && QAccessible::isActive()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            QAccessible::updateAccessibility(&event);
        }
    });
#endif
}

void RadioButton::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            step = 1;
            break;
        default:
            break;
    }
    if (step == 0 || parentWidget() == nullptr ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QRadioButton::keyPressEvent(event);
        return;
    }
    // The group: the radio buttons beside this one that can be chosen, in their order.
    std::vector<RadioButton*> group;
    for (RadioButton* button :
         parentWidget()->findChildren<RadioButton*>(Qt::FindDirectChildrenOnly)) {
        if (button == this || (button->isVisible() && button->isEnabled())) {
            group.push_back(button);
        }
    }
    const auto count = static_cast<std::ptrdiff_t>(group.size());
    const std::ptrdiff_t here = std::find(group.begin(), group.end(), this) - group.begin();
    RadioButton* target = group[static_cast<std::size_t>((here + step + count) % count)];
    target->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    if (!target->isChecked()) {
        target->click();
    }
}

void RadioButton::paintEvent(QPaintEvent* event) {
    if (!hasFocus()) {
        QRadioButton::paintEvent(event);
        return;
    }
    const QRect row = OwnRow();
    {
        QPainter painter(this);
        PaintFocusRing(painter, row);
    }
    QRadioButton::paintEvent(event);
    // The circle lies on the ring's left side: that side is drawn again over its edge.
    QPainter painter(this);
    painter.fillRect(QRect(row.left(), row.top(), kFocusWidth, row.height()), FocusColour());
}

QRect RadioButton::OwnRow() const {
    QRect own = rect();
    if (parentWidget() == nullptr) {
        return own;
    }
    for (const RadioButton* other :
         parentWidget()->findChildren<RadioButton*>(Qt::FindDirectChildrenOnly)) {
        const QRect overlap = geometry().intersected(other->geometry());
        if (other == this || other->isHidden() || overlap.isEmpty()) {
            continue;
        }
        const int middle = overlap.top() + overlap.height() / 2 - y();
        if (other->y() < y()) {
            own.setTop(std::max(own.top(), middle));
        } else {
            own.setBottom(std::min(own.bottom(), middle - 1));
        }
    }
    return own;
}

}  // namespace window_common
