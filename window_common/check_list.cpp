#include "check_list.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "focus_ring.h"
#include "item_list.h"

namespace window_common {

namespace {

void ToggleCheck(QAbstractItemModel* model, const QModelIndex& index) {
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// The whole item is the check box's target; selection is never drawn.
class CheckListItemDelegate : public FixedHeightItemDelegate {
  public:
    using FixedHeightItemDelegate::FixedHeightItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        plain.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        if (option.state & QStyle::State_HasFocus) {
            // The current item, for Space: the focus ring, beneath its box and text, never a
            // fill that looks chosen. The text fills the item's height: the ring keeps clear of
            // its glyphs (not of the box, which lies inside it).
            QStyleOptionViewItem text(plain);
            initStyleOption(&text, index);
            const QWidget* list = option.widget;
            const QStyle* style = list != nullptr ? list->style() : QApplication::style();
            const QRect textArea = style->subElementRect(QStyle::SE_ItemViewItemText, &text, list);
            PaintFocusRingClearOf(*painter, option.rect, [&](QPainter& ink) {
                ink.setClipRect(textArea);
                FixedHeightItemDelegate::paint(&ink, plain, index);
            });
        }
        FixedHeightItemDelegate::paint(painter, plain, index);
    }

  protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled)) {
            return false;
        }
        switch (event->type()) {
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<const QMouseEvent*>(event);
                if (mouse->button() != Qt::LeftButton ||
                    !option.rect.contains(mouse->position().toPoint())) {
                    return false;
                }
                ToggleCheck(model, index);
                return true;
            }
            case QEvent::MouseButtonDblClick:
                return true;  // the second click of a double click toggles on its release
            case QEvent::KeyPress: {
                const int key = static_cast<const QKeyEvent*>(event)->key();
                if (key != Qt::Key_Space && key != Qt::Key_Select) {
                    return false;
                }
                ToggleCheck(model, index);
                return true;
            }
            default:
                return false;
        }
    }
};

// Qt's item views say nothing when an item's tick changes: a screen reader would read the new
// state only when asked. Each item whose tick changed is announced as a state change of that
// item, the list's child of the same row.
void AnnounceTickChanges(QListWidget* list, const QModelIndex& first, const QModelIndex& last,
                         const QList<int>& roles) {
    if (!QAccessible::isActive() || (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))) {
        return;
    }
    QAccessible::State changed;
    changed.checked = true;
    for (int row = first.row(); row <= last.row(); ++row) {
        QAccessibleStateChangeEvent event(list, changed);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace

QListWidget* MakeCheckList(QWidget* parent, const QString& name, const QRect& place,
                           int itemHeight) {
    auto* list = NewListBox(parent, name, place);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setItemDelegate(new CheckListItemDelegate(itemHeight, list));
    QObject::connect(
        list->model(), &QAbstractItemModel::dataChanged, list,
        [list](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
            AnnounceTickChanges(list, first, last, roles);
        });
    return list;
}

}  // namespace window_common
