#include "focus_ring.h"

#include <QEvent>
#include <QPainter>

namespace window_common {

QColor FocusColour() {
    return {0, 0, 128};
}

void PaintFocusRing(QPainter& painter, const QRect& ring) {
    const QColor colour = FocusColour();
    painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), kFocusWidth), colour);
    painter.fillRect(QRect(ring.left(), ring.bottom() + 1 - kFocusWidth, ring.width(), kFocusWidth),
                     colour);
    painter.fillRect(QRect(ring.left(), ring.top(), kFocusWidth, ring.height()), colour);
    painter.fillRect(QRect(ring.right() + 1 - kFocusWidth, ring.top(), kFocusWidth, ring.height()),
                     colour);
}

FocusRing::FocusRing(QWidget* control, int inset)
    : QFocusFrame(control), control_(control), inset_(inset) {
    hide();
    control->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_) {
        switch (event->type()) {
            case QEvent::FocusIn:
                setGeometry(control_->rect());
                raise();
                show();
                break;
            case QEvent::FocusOut:
                hide();
                break;
            case QEvent::Resize:
                setGeometry(control_->rect());
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintFocusRing(painter, rect().adjusted(inset_, inset_, -inset_, -inset_));
}

}  // namespace window_common
