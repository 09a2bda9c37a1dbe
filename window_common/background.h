// Solid backgrounds: the window colours, the question boxes, the coloured labels.
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace window_common {

inline void SetBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace window_common
