// Where the scripts that drive the real programs click: for each named control a window shows,
// the point a person clicks it at, taken from the window as laid out, so that a control moved
// in the layout moves its click.
#pragma once

#include <QPoint>
#include <QString>
#include <vector>

class QWidget;

namespace test_support {

// A point in the window's client coordinates, under the name a script looks it up by:
//   - a control's objectName ("Ename", "Button1"): the middle of the part the window shows;
//   - "<radio group's objectName>.<button's text>" ("RadioGroup1.ときどき"): the middle of the
//     button's circle;
//   - "<list's objectName>.<row from 1>" ("CheckListBox2.1"): the middle of the item's row.
// Only what the window shows is listed: no hidden control, nothing scrolled out of view, no
// part of Qt's own (names starting "qt_").
struct ControlPoint {
    QString Name;
    QPoint Point;
};

std::vector<ControlPoint> ControlPoints(const QWidget& window);

// The control a point's name names: the control of that objectName, the radio button of that
// text in that group, or the list of that row; null when the window has none.
QWidget* PointedControl(const QWidget& window, const QString& name);

}  // namespace test_support
