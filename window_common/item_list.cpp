#include "item_list.h"

#include <QListWidget>

#include "focus_ring.h"

namespace window_common {

FixedHeightItemDelegate::FixedHeightItemDelegate(int itemHeight, QObject* parent)
    : QStyledItemDelegate(parent), itemHeight_(itemHeight) {}

QSize FixedHeightItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), itemHeight_};
}

QListWidget* NewListBox(QWidget* parent, const QString& name, const QRect& place) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setGeometry(place);
    // Controls may lie beneath a list (the rows of its question); a style that leaves part
    // of the frame unpainted (the Windows one does) would let them show through at the edge.
    list->setAutoFillBackground(true);
    return list;
}

QListWidget* MakeList(QWidget* parent, const QString& name, const QRect& place, int itemHeight) {
    auto* list = NewListBox(parent, name, place);
    new FocusRing(list, 0);
    list->setUniformItemSizes(true);
    list->setItemDelegate(new FixedHeightItemDelegate(itemHeight, list));
    return list;
}

}  // namespace window_common
