#include "focus_ring.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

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

void PaintFocusRingClearOf(QPainter& painter, const QRect& ring,
                           const std::function<void(QPainter&)>& paintInk) {
    // Worked out in the device's own pixels: at 125 % or 150 % an item's edge falls between them.
    const QTransform toDevice = painter.deviceTransform();
    const QRect area = toDevice.mapRect(QRectF(ring)).toAlignedRect();
    const QTransform toArea = toDevice * QTransform::fromTranslate(-area.left(), -area.top());
    const auto drawn = [&](const std::function<void(QPainter&)>& paint) {
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter on(&image);
        on.setTransform(toArea);
        paint(on);
        return image;
    };
    QImage shown = drawn([&](QPainter& on) { PaintFocusRing(on, ring); });
    const QImage ink = drawn(paintInk);
    const int halo = static_cast<int>(std::ceil(kFocusHalo * std::abs(toDevice.m22()) - 0.01));
    const auto nearInk = [&](int x, int y) {
        for (int inkY = std::max(y - halo, 0); inkY <= std::min(y + halo, ink.height() - 1);
             ++inkY) {
            for (int inkX = std::max(x - halo, 0); inkX <= std::min(x + halo, ink.width() - 1);
                 ++inkX) {
                if (qAlpha(ink.pixel(inkX, inkY)) != 0) {
                    return true;
                }
            }
        }
        return false;
    };
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (qAlpha(shown.pixel(x, y)) != 0 && nearInk(x, y)) {
                shown.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    painter.save();
    painter.resetTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted());
    painter.drawImage(area.topLeft(), shown);
    painter.restore();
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
