// Whether a window fits its screen as a person sees it: a control shown whole, nothing of it
// clipped by the window's edge, a parent or a control over it, its caption not cut; and a
// style set for the whole application for a while, as a system with another look gives it.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>

namespace test_support {

// The control is shown, lies inside the window's client area and is seen whole there; a push
// button's caption fits inside the part of the button its style leaves for the caption.
inline ::testing::AssertionResult ShownWhole(const QWidget& window, const QWidget& control) {
    const QString name = control.objectName();
    if (!control.isVisible()) {
        return ::testing::AssertionFailure() << name.toStdString() << " is hidden";
    }
    const QRect place(control.mapTo(&window, QPoint(0, 0)), control.size());
    if (!window.rect().contains(place)) {
        return ::testing::AssertionFailure()
               << name.toStdString() << " at " << place.x() << "," << place.y() << " "
               << place.width() << "x" << place.height() << " reaches past the window's "
               << window.width() << "x" << window.height();
    }
    if (control.visibleRegion() != QRegion(control.rect())) {
        const QRect seen = control.visibleRegion().boundingRect();
        return ::testing::AssertionFailure()
               << name.toStdString() << " is cut: seen " << seen.width() << "x" << seen.height()
               << " of " << control.width() << "x" << control.height();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const int caption = button->fontMetrics().horizontalAdvance(button->text());
        if (caption > room.width()) {
            return ::testing::AssertionFailure()
                   << name.toStdString() << "'s caption needs " << caption << " pixels, "
                   << room.width() << " are left for it";
        }
    }
    return ::testing::AssertionSuccess();
}

// Whether the area shows a scroll bar it does not need: one along a direction in which its
// content fits the area without any bar.
inline ::testing::AssertionResult ShowsOnlyNeededScrollBars(const QAbstractScrollArea& area,
                                                            QSize content) {
    const QSize room = area.maximumViewportSize();
    const bool vertical = area.verticalScrollBar()->isVisible();
    const bool horizontal = area.horizontalScrollBar()->isVisible();
    const int width = room.width() - (vertical ? area.verticalScrollBar()->width() : 0);
    const int height = room.height() - (horizontal ? area.horizontalScrollBar()->height() : 0);
    if (horizontal && content.width() <= width) {
        return ::testing::AssertionFailure() << "a horizontal scroll bar, though the content's "
                                             << content.width() << " pixels fit in " << width;
    }
    if (vertical && content.height() <= height) {
        return ::testing::AssertionFailure() << "a vertical scroll bar, though the content's "
                                             << content.height() << " pixels fit in " << height;
    }
    if (!horizontal && content.width() > width) {
        return ::testing::AssertionFailure()
               << "no horizontal scroll bar, though the content's " << content.width()
               << " pixels need more than " << width;
    }
    if (!vertical && content.height() > height) {
        return ::testing::AssertionFailure()
               << "no vertical scroll bar, though the content's " << content.height()
               << " pixels need more than " << height;
    }
    return ::testing::AssertionSuccess();
}

// How far the shown children of `parent` reach right and down.
inline QSize ShownExtent(const QWidget& parent) {
    QSize extent(0, 0);
    for (const QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden()) {
            extent = extent.expandedTo(
                QSize(child->geometry().right() + 1, child->geometry().bottom() + 1));
        }
    }
    return extent;
}

// What the question area of a window must show: its shown controls and, while the band
// is wider than the window, the band, which then scrolls sideways with them.
inline QSize QuestionAreaContent(const QWidget& window) {
    const auto* area = window.findChild<QAbstractScrollArea*>(QStringLiteral("QuestionArea"));
    const auto* bandView = window.findChild<QWidget*>(QStringLiteral("TopBand"));
    QSize content = ShownExtent(
        *area->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).front());
    for (const QWidget* band : bandView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (band->width() > bandView->width()) {
            content.setWidth(std::max(content.width(), band->width()));
        }
    }
    return content;
}

// The application's style replaced by the one named (empty: kept) while it lives.
class ScopedApplicationStyle {
  public:
    explicit ScopedApplicationStyle(const QString& name)
        : previous_(QApplication::style()->name()) {
        if (!name.isEmpty()) {
            QApplication::setStyle(QStyleFactory::create(name));
        }
    }
    ~ScopedApplicationStyle() {
        if (QApplication::style()->name() != previous_) {
            QApplication::setStyle(QStyleFactory::create(previous_));
        }
    }
    ScopedApplicationStyle(const ScopedApplicationStyle&) = delete;
    ScopedApplicationStyle& operator=(const ScopedApplicationStyle&) = delete;

  private:
    QString previous_;
};

}  // namespace test_support
