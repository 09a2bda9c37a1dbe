#include "widget_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace test_support {

namespace {

// A bound, not a wait: a window comes on screen long before it, however busy the machine.
constexpr int kBoundMilliseconds = 60'000;

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Handles events as they come until `done` holds or the bound has passed.
bool WaitFor(const std::function<bool()>& done) {
    QTimer bound;
    bound.setSingleShot(true);
    bound.start(kBoundMilliseconds);
    while (!done()) {
        if (!bound.isActive()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QString KeyText(Qt::Key key) {
    switch (key) {
        case Qt::Key_Tab:
            return QStringLiteral("\t");
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Space:
            return QStringLiteral(" ");
        default:
            return {};
    }
}

}  // namespace

void Click(QWidget* widget, QPoint at) {
    if (at.isNull()) {
        at = widget->rect().center();
    }
    SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void KeyClick(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, KeyText(key));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, KeyText(key));
    QApplication::sendEvent(widget, &release);
}

bool WaitForExposed(QWidget* window) {
    return WaitFor([window] {
        return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
    });
}

bool WaitForActive(QWidget* window) {
    return WaitFor([window] { return window->isActiveWindow(); });
}

}  // namespace test_support
