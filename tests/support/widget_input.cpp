#include "widget_input.h"

#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <functional>

// Qt's entries for a mouse event and a key event from the window system, which Qt's own test
// library uses too. A click reaches the window as a user's click does, goes to whatever widget
// lies at the point and gives the focus as a click does (points in the window's coordinates);
// a key goes through the shortcuts to the window's focused widget.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers mods, const QString& text, bool autorep,
                                    ushort count);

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

bool IsAsciiKey(QChar character) {
    return character.unicode() >= 0x20 && character.unicode() < 0x7f;
}

// The text the system gives with a key, as Windows and X11 give it: what a key writes, the
// control character of Ctrl and a letter, nothing for a key that writes nothing.
QString KeyText(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    if ((modifiers & Qt::ControlModifier) != 0) {
        return letter ? QString(QChar(key - Qt::Key_A + 1)) : QString();
    }
    switch (key) {
        case Qt::Key_Tab:
            return QStringLiteral("\t");
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Backspace:
            return QStringLiteral("\b");
        case Qt::Key_Delete:
            return QStringLiteral("\x7f");
        default:
            break;
    }
    if (letter && (modifiers & Qt::ShiftModifier) == 0) {
        return QString(QChar(key)).toLower();
    }
    return IsAsciiKey(QChar(key)) ? QString(QChar(key)) : QString();
}

// The window the system gives the keyboard's keys to, when it is this one.
::testing::AssertionResult TakesTheKeys(QWidget& window) {
    if (QGuiApplication::focusWindow() == nullptr ||
        QGuiApplication::focusWindow() != window.windowHandle()) {
        return ::testing::AssertionFailure()
               << "the window is not the active one: no key of the keyboard reaches it";
    }
    return ::testing::AssertionSuccess();
}

void SendKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QWindow* handle = window.windowHandle();
    qt_handleKeyEvent(handle, QEvent::KeyPress, key, modifiers, text, false, 1);
    qt_handleKeyEvent(handle, QEvent::KeyRelease, key, modifiers, text, false, 1);
}

// What a Japanese input method (Microsoft IME through Qt's Windows input context, IBus or
// Fcitx on Linux) hands the focused control: the reading being converted, then the converted
// text committed in its place.
void CommitThroughInputMethod(const QString& text) {
    QInputMethodEvent converting(
        text, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, text.size(), 1, {})});
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &converting);
    QInputMethodEvent committed;
    committed.setCommitString(text);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &committed);
}

// Where the window shows the point `at` of the control: fails, saying why, when the control is
// hidden or disabled, when the point lies outside the window's view, or when something else
// lies there.
::testing::AssertionResult PointShown(QWidget& window, QWidget* control, QPoint at, QPoint& point) {
    const QString name = control->objectName();
    if (!control->isVisible()) {
        return ::testing::AssertionFailure() << name.toStdString() << " is hidden";
    }
    if (!control->isEnabled()) {
        return ::testing::AssertionFailure() << name.toStdString() << " is disabled";
    }
    point = control->mapTo(&window, at);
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
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult PressKey(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    const ::testing::AssertionResult active = TakesTheKeys(window);
    if (active) {
        SendKey(window, key, modifiers, KeyText(key, modifiers));
    }
    return active;
}

::testing::AssertionResult TypeText(QWidget& window, const QString& text) {
    const ::testing::AssertionResult active = TakesTheKeys(window);
    if (!active) {
        return active;
    }
    if (!QInputMethod::queryFocusObject(Qt::ImEnabled, {}).toBool()) {
        return ::testing::AssertionFailure() << "the focused control takes no typed text";
    }
    for (qsizetype next = 0; next < text.size();) {
        const QChar character = text[next];
        if (character == QLatin1Char('\n')) {
            SendKey(window, Qt::Key_Return, Qt::NoModifier, KeyText(Qt::Key_Return, {}));
            ++next;
        } else if (IsAsciiKey(character)) {
            const bool capital = character.isUpper();
            SendKey(window, static_cast<Qt::Key>(character.toUpper().unicode()),
                    capital ? Qt::ShiftModifier : Qt::NoModifier, QString(character));
            ++next;
        } else {
            qsizetype end = next;
            while (end < text.size() && !IsAsciiKey(text[end]) && text[end] != QLatin1Char('\n')) {
                ++end;
            }
            CommitThroughInputMethod(text.mid(next, end - next));
            next = end;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TypeInto(QWidget& window, QWidget* control, const QString& text) {
    const ::testing::AssertionResult clicked = ClickInView(window, control);
    return clicked ? TypeText(window, text) : clicked;
}

::testing::AssertionResult ReplaceText(QWidget& window, QWidget* control, const QString& text) {
    ::testing::AssertionResult done = ClickInView(window, control);
    if (done) {
        done = PressKey(window, Qt::Key_A, Qt::ControlModifier);
    }
    if (done) {
        done = text.isEmpty() ? PressKey(window, Qt::Key_Delete) : TypeText(window, text);
    }
    return done;
}

::testing::AssertionResult PasteInto(QWidget& window, QWidget* control, const QString& text) {
    ::testing::AssertionResult done = ClickInView(window, control);
    if (done) {
        done = PressKey(window, Qt::Key_A, Qt::ControlModifier);
    }
    if (done) {
        QGuiApplication::clipboard()->setText(text);
        done = PressKey(window, Qt::Key_V, Qt::ControlModifier);
    }
    return done;
}

::testing::AssertionResult TabTo(QWidget& window, QWidget* control) {
    // More presses than the window has controls: a whole round of its tab order and more.
    const auto presses = window.findChildren<QWidget*>().size() + 1;
    for (qsizetype press = 0; press < presses; ++press) {
        if (QApplication::focusWidget() == control) {
            return ::testing::AssertionSuccess();
        }
        const ::testing::AssertionResult pressed = PressKey(window, Qt::Key_Tab);
        if (!pressed) {
            return pressed;
        }
    }
    return ::testing::AssertionFailure()
           << control->objectName().toStdString() << " is never reached with Tab";
}

::testing::AssertionResult ClickListRow(QWidget& window, QListWidget* list, int row) {
    if (row < 0 || row >= list->count()) {
        return ::testing::AssertionFailure()
               << list->objectName().toStdString() << " has no row " << row;
    }
    return ClickInView(window, list->viewport(), list->visualItemRect(list->item(row)).center());
}

::testing::AssertionResult TurnWheel(QWidget& window, QWidget* over, int notches,
                                     Qt::Orientation orientation) {
    QPoint point;
    const ::testing::AssertionResult shown = PointShown(window, over, over->rect().center(), point);
    if (!shown) {
        return shown;
    }
    // One event a notch, as a wheel sends them; turned towards the user, a wheel scrolls down.
    constexpr int kNotch = 120;
    const QPoint step = orientation == Qt::Vertical ? QPoint(0, notches > 0 ? -kNotch : kNotch)
                                                    : QPoint(notches > 0 ? -kNotch : kNotch, 0);
    const QPointF global = window.mapToGlobal(QPointF(point));
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        QWindowSystemInterface::handleWheelEvent(window.windowHandle(), point, global, QPoint(),
                                                 step);
        QWindowSystemInterface::flushWindowSystemEvents();
    }
    return ::testing::AssertionSuccess();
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
    QPoint point;
    const ::testing::AssertionResult shown = PointShown(window, control, at, point);
    if (!shown) {
        return shown;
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
