#include "control_point_list.h"

#include <QListWidget>
#include <QRadioButton>
#include <QRect>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace test_support {

namespace {

// A radio button's text as shown: "&&" draws one "&".
QString ShownText(const QRadioButton& button) {
    QString text = button.text();
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// The part of the widget's own rectangle (in its coordinates) that its parents, up to the
// window, leave in view, in the window's coordinates.
QRect ShownPart(const QWidget& window, const QWidget& widget, const QRect& area) {
    QRect shown(widget.mapTo(&window, area.topLeft()), area.size());
    for (const QWidget* parent = widget.parentWidget(); parent != nullptr && parent != &window;
         parent = parent->parentWidget()) {
        shown &= QRect(parent->mapTo(&window, QPoint(0, 0)), parent->size());
    }
    return shown & window.rect();
}

void Add(std::vector<ControlPoint>& points, const QString& name, const QRect& shown) {
    if (!shown.isEmpty()) {
        points.push_back({name, shown.center()});
    }
}

// The circle a person clicks, in the button's coordinates.
QRect Circle(const QRadioButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    return button.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &button);
}

}  // namespace

std::vector<ControlPoint> ControlPoints(const QWidget& window) {
    std::vector<ControlPoint> points;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) ||
            !control->isVisibleTo(&window)) {
            continue;
        }
        Add(points, name, ShownPart(window, *control, control->rect()));
        for (const QRadioButton* button :
             control->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
            if (button->isVisibleTo(&window)) {
                Add(points, name + QLatin1Char('.') + ShownText(*button),
                    ShownPart(window, *button, Circle(*button)));
            }
        }
        if (const auto* list = qobject_cast<const QListWidget*>(control)) {
            const QWidget& viewport = *list->viewport();
            for (int row = 0; row < list->count(); ++row) {
                const QRect item = list->visualItemRect(list->item(row)) & viewport.rect();
                Add(points, name + QLatin1Char('.') + QString::number(row + 1),
                    ShownPart(window, viewport, item));
            }
        }
    }
    return points;
}

QWidget* PointedControl(const QWidget& window, const QString& name) {
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    auto* control = window.findChild<QWidget*>(name.left(dot));
    if (control == nullptr || dot < 0 || qobject_cast<QListWidget*>(control) != nullptr) {
        return control;
    }
    for (QRadioButton* button : control->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
        if (ShownText(*button) == name.mid(dot + 1)) {
            return button;
        }
    }
    return nullptr;
}

}  // namespace test_support
