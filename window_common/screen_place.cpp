#include "screen_place.h"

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

// The part of the screen's available area a window may cover, in Qt's scaled coordinates. On a
// scaled screen Qt rounds the area, the frame and the window's size from the system's pixels on
// their own, so together they may come out up to two pixels larger there: those are kept free.
QRect UsableArea(const QScreen& screen) {
    QRect area = screen.availableGeometry();
    if (screen.devicePixelRatio() != 1.0) {
        area.adjust(0, 0, -2, -2);
    }
    return area;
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

namespace {

// Whether the window's size is the program's to choose: it is on screen and neither maximized,
// full screen nor minimized (then the system decides its size).
bool SizedByTheProgram(const QWidget* window) {
    return window->isVisible() && window->windowState() == Qt::WindowNoState &&
           window->screen() != nullptr;
}

QRect PlaceKeepingTheCorner(const QWidget* window, QSize clientSize) {
    return ClientPlaceInside(UsableArea(*window->screen()), FrameOf(window),
                             window->frameGeometry().topLeft(), clientSize);
}

}  // namespace

QSize ClientSizeWithinScreen(const QWidget* window, QSize clientSize) {
    return SizedByTheProgram(window) ? PlaceKeepingTheCorner(window, clientSize).size()
                                     : clientSize;
}

void ResizeWithinScreen(QWidget* window, QSize clientSize) {
    if (!window->isVisible()) {
        window->resize(clientSize);
    } else if (SizedByTheProgram(window)) {
        window->setGeometry(PlaceKeepingTheCorner(window, clientSize));
    }
}

void PlaceOnScreen(QWidget* window, QPoint designedCorner) {
    if (const QScreen* screen = window->screen()) {
        window->setGeometry(ClientPlaceInside(UsableArea(*screen), FrameOf(window),
                                              screen->geometry().topLeft() + designedCorner,
                                              window->size()));
    }
}

}  // namespace window_common
