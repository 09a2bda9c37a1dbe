// The window tests' use of the points the scripts click the real programs at
// (control_point_list.h): each point lies on its control, and a click there is a person's click.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include "support/control_point_list.h"
#include "support/widget_input.h"

namespace test_support {

// Whether every listed point lies on the control it names, where nothing covers it: a click
// there goes to that control.
inline ::testing::AssertionResult PointsLieOnTheirControls(const QWidget& window) {
    const std::vector<ControlPoint> points = ControlPoints(window);
    if (points.empty()) {
        return ::testing::AssertionFailure() << "no points listed";
    }
    for (const ControlPoint& point : points) {
        const QWidget* control = PointedControl(window, point.Name);
        const QWidget* shown = window.childAt(point.Point);
        if (control == nullptr || shown == nullptr ||
            (shown != control && !control->isAncestorOf(shown))) {
            return ::testing::AssertionFailure()
                   << point.Name.toStdString() << " at " << point.Point.x() << ","
                   << point.Point.y() << " lies on "
                   << (shown != nullptr ? shown->objectName().toStdString() : "nothing");
        }
    }
    return ::testing::AssertionSuccess();
}

// The listed point of that name; a point outside the window when none is listed.
inline QPoint PointNamed(const QWidget& window, const QString& name) {
    for (const ControlPoint& point : ControlPoints(window)) {
        if (point.Name == name) {
            return point.Point;
        }
    }
    return QPoint(-1, -1);
}

// A click where the scripts click the point of that name, as the window system gives it: it
// fails, clicking nothing, when the point is not listed or the control it names is not there.
inline ::testing::AssertionResult ClickPoint(QWidget& window, const QString& name) {
    QWidget* control = PointedControl(window, name);
    if (control == nullptr) {
        return ::testing::AssertionFailure() << "no control " << name.toStdString();
    }
    const QPoint point = PointNamed(window, name);
    if (!window.rect().contains(point)) {
        return ::testing::AssertionFailure() << "no point listed for " << name.toStdString();
    }
    return ClickWhereShown(window, control, control->mapFrom(&window, point));
}

}  // namespace test_support
