// Lists of fixed-height items, and the list box the other kinds of list start from.
#pragma once

#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

class QListWidget;
class QWidget;

namespace window_common {

// Every item of a list the same height, as the system's list boxes draw them.
class FixedHeightItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    FixedHeightItemDelegate(int itemHeight, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A list that grows with its window (the single-question view) takes taller items.
    void SetItemHeight(int itemHeight) { itemHeight_ = itemHeight; }

  protected:
    int ItemHeight() const { return itemHeight_; }

  private:
    int itemHeight_;
};

// A named list box at `place` that fills its whole background; every kind of list starts from it.
QListWidget* NewListBox(QWidget* parent, const QString& name, const QRect& place);

// A named list box of fixed-height items at `place`, its focus shown by the ring.
QListWidget* MakeList(QWidget* parent, const QString& name, const QRect& place, int itemHeight);

}  // namespace window_common
