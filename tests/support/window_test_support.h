// What both window suites use to drive a real window: finding its controls by name, their
// places in the window, what a screen reader is told of them, the colour of a drawn pixel, and
// readable Qt texts in failures.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <ostream>
#include <stdexcept>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace test_support {

// The control of the window with that objectName (the window itself for its own name).
template <typename Control = QWidget>
Control* Find(const QWidget& window, const QString& name) {
    Control* control = name == window.objectName()
                           ? qobject_cast<Control*>(const_cast<QWidget*>(&window))
                           : window.findChild<Control*>(name);
    if (control == nullptr) {
        throw std::runtime_error("no control " + name.toStdString());
    }
    return control;
}

// What a screen reader is told of the object.
inline QAccessibleInterface* Accessible(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    if (accessible == nullptr) {
        throw std::runtime_error("no accessible interface");
    }
    return accessible;
}

// The line a start-up error box names data.txt with: its full path in the working folder, the
// current one, as the system writes a path ("C:\授業\data.txt").
inline QString DefinitionFileInWorkingFolder() {
    std::filesystem::path path = std::filesystem::current_path() / "data.txt";
    return QString::fromStdU16String(path.make_preferred().u16string());
}

// Where a control lies in the window's client area (scrolled to the top left).
inline QRect PlaceInWindow(const QWidget& window, const QWidget& control) {
    return QRect(control.mapTo(&window, QPoint(0, 0)), control.size());
}

// The title the system shows for a window: Qt hands the system the window's title with the
// application's display name added when the title does not end with it ("確認 - Sumvik").
inline QString TitleOnScreen(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    const QString title = handle != nullptr ? handle->title() : window.windowTitle();
    const QString displayName = QGuiApplication::applicationDisplayName();
    if (title.endsWith(displayName)) {
        return title;
    }
    return title.isEmpty() ? displayName : title + QStringLiteral(" - ") + displayName;
}

// Runs the work and answers every message box it brings up as it comes up, after reading the
// box's title as the system gets it. Returns the titles in the order the boxes came.
template <typename Work, typename Answer>
QStringList TitlesOfBoxesDuring(Work work, Answer answer) {
    QStringList titles;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&titles, &answer] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            titles << TitleOnScreen(*box);
            answer(*box);
        }
    });
    closer.start(10);
    work();
    closer.stop();
    return titles;
}

// The colour the control draws at `point` (its own coordinates).
inline QColor PixelAt(QWidget& control, const QPoint& point) {
    return control.grab().toImage().pixelColor(point);
}

}  // namespace test_support
