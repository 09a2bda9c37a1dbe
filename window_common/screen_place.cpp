#include "screen_place.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace window_common {

namespace {

// The nearest start of a span of `length` to `start` that lies within [low, low + room), or
// `low` when it is longer than the room.
int Within(int start, int length, int low, int room) {
    return std::clamp(start, low, std::max(low, low + room - length));
}

QMargins FrameOf(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

}  // namespace

QRect ClientPlaceInside(const QRect& available, const QMargins& frame, QPoint frameCorner,
                        QSize clientSize) {
    const QSize client =
        clientSize.boundedTo(available.size().shrunkBy(frame)).expandedTo(QSize(1, 1));
    const QSize outer = client.grownBy(frame);
    const QPoint corner(
        Within(frameCorner.x(), outer.width(), available.left(), available.width()),
        Within(frameCorner.y(), outer.height(), available.top(), available.height()));
    return QRect(corner + QPoint(frame.left(), frame.top()), client);
}

void ResizeWithinScreen(QWidget* window, QSize clientSize) {
    const QScreen* screen = window->screen();
    if (!window->isVisible() || screen == nullptr) {
        window->resize(clientSize);
        return;
    }
    if (window->windowState() != Qt::WindowNoState) {
        return;  // maximized, full screen or minimized: the system decides its size
    }
    window->setGeometry(ClientPlaceInside(screen->availableGeometry(), FrameOf(window),
                                          window->frameGeometry().topLeft(), clientSize));
}

PlaceOnScreenWhenShown::PlaceOnScreenWhenShown(QWidget* window, QPoint designedCorner)
    : QObject(window), window_(window), designedCorner_(designedCorner) {
    window->installEventFilter(this);
}

bool PlaceOnScreenWhenShown::eventFilter(QObject* watched, QEvent* event) {
    // The first show: the system's window exists, so its frame is known, and is not yet seen.
    if (watched == window_ && event->type() == QEvent::Show && !placed_) {
        placed_ = true;
        if (const QScreen* screen = window_->screen()) {
            window_->setGeometry(ClientPlaceInside(screen->availableGeometry(), FrameOf(window_),
                                                   screen->geometry().topLeft() + designedCorner_,
                                                   window_->size()));
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace window_common
