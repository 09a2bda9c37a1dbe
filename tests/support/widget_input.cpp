#include "widget_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>

// Qt's entry for a mouse event from the window system, which Qt's own test library uses too:
// the event reaches the window as a user's click does, goes to whatever widget lies at the
// point and gives the focus as a click does. Points are in the window's coordinates.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace test_support {

namespace {

// A bound, not a wait: a window comes on screen long before it, however busy the machine.
constexpr int kBoundMilliseconds = 60'000;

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

void KeyClick(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, KeyText(key));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, KeyText(key));
    QApplication::sendEvent(widget, &release);
}

::testing::AssertionResult ScrollIntoView(QWidget& window, QWidget* control, const QRect& area) {
    auto* scrollArea = window.findChild<QScrollArea*>(QStringLiteral("QuestionArea"));
    if (scrollArea == nullptr) {
        return ::testing::AssertionFailure() << "the window has no question area";
    }
    const QPoint centre = area.center();
    QWidget* questions = scrollArea->widget();
    if (questions->isAncestorOf(control)) {
        constexpr int kMargin = 8;
        const QPoint inQuestions = control->mapTo(questions, centre);
        scrollArea->ensureVisible(inQuestions.x(), inQuestions.y(), area.width() / 2 + kMargin,
                                  area.height() / 2 + kMargin);
    } else {
        // The top band moves sideways with the question area: bring the point to the middle.
        QScrollBar* sideways = scrollArea->horizontalScrollBar();
        const int x = control->mapTo(&window, centre).x() + sideways->value();
        sideways->setValue(
            std::clamp(x - window.width() / 2, sideways->minimum(), sideways->maximum()));
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ClickInView(QWidget& window, QWidget* control, QPoint at) {
    if (at.isNull()) {
        at = control->rect().center();
    }
    const ::testing::AssertionResult scrolled =
        ScrollIntoView(window, control, QRect(at, QSize(1, 1)));
    if (!scrolled) {
        return scrolled;
    }
    return ClickWhereShown(window, control, at);
}

::testing::AssertionResult ClickWhereShown(QWidget& window, QWidget* control, QPoint at) {
    if (at.isNull()) {
        at = control->rect().center();
    }
    const QString name = control->objectName();
    if (!control->isVisible()) {
        return ::testing::AssertionFailure() << name.toStdString() << " is hidden";
    }
    if (!control->isEnabled()) {
        return ::testing::AssertionFailure() << name.toStdString() << " is disabled";
    }
    const QPoint point = control->mapTo(&window, at);
    if (!window.rect().contains(point)) {
        return ::testing::AssertionFailure()
               << name.toStdString() << " lies outside the window's view: at " << point.x() << ","
               << point.y() << " of a window " << window.width() << "x" << window.height();
    }
    QWidget* shown = window.childAt(point);
    if (shown == nullptr || (shown != control && !control->isAncestorOf(shown))) {
        return ::testing::AssertionFailure()
               << name.toStdString() << " is covered at " << point.x() << "," << point.y() << " by "
               << (shown != nullptr ? shown->metaObject()->className() : "nothing") << " "
               << (shown != nullptr ? shown->objectName().toStdString() : "");
    }
    // Far apart in time, so that two clicks at one place are never a double click.
    static int timestamp = 0;
    timestamp += 10'000;
    QWindow* handle = window.windowHandle();
    const QPointF global = window.mapToGlobal(QPointF(point));
    qt_handleMouseEvent(handle, point, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, timestamp);
    qt_handleMouseEvent(handle, point, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, Qt::NoModifier, timestamp + 50);
    return ::testing::AssertionSuccess();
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
