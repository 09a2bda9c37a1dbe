#include "wrapping_list.h"

#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

#include "focus_ring.h"
#include "item_list.h"

namespace window_common {

namespace {

class WrappingItemDelegate : public FixedHeightItemDelegate {
  public:
    WrappingItemDelegate(int lineHeight, QListWidget* list)
        : FixedHeightItemDelegate(lineHeight, list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        QTextLayout layout(item.text, item.font);
        LayOutLines(layout);
        return {TextWidth(), TextHeight(layout) + kItemSeparation};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        QTextLayout layout(item.text, item.font);
        LayOutLines(layout);
        item.text.clear();
        QStyle* style = list_->style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, list_);

        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(
            item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const int leading = std::max((ItemHeight() - QFontMetrics(item.font).height()) / 2, 0);
        const QPointF textCorner(option.rect.left() + kTextMargin, option.rect.top() + leading);
        for (int line = 0; line < layout.lineCount(); ++line) {
            layout.lineAt(line).draw(painter, textCorner);
        }
        // The line between this answer and the next, in the middle of the gap below the text.
        const int separator = option.rect.bottom() + 1 - (kItemSeparation + 1) / 2;
        painter->fillRect(QRect(option.rect.left() + kTextMargin, separator,
                                option.rect.width() - 2 * kTextMargin, 1),
                          item.palette.color(QPalette::Mid));
        painter->restore();
    }

  private:
    static constexpr int kTextMargin = 2;

    int TextWidth() const { return list_->viewport()->width() - 2 * kTextMargin; }

    // Lays the text out in lines of the list's width, each ItemHeight() below the one before,
    // breaking anywhere where a line has no place to break (Japanese answers rarely have
    // spaces). The item's size and its painting both come from this one layout.
    void LayOutLines(QTextLayout& layout) const {
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrap);
        layout.beginLayout();
        int top = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(TextWidth(), 1));
            line.setPosition(QPointF(0, top));
            top += ItemHeight();
        }
        layout.endLayout();
    }

    // An item without text keeps one line.
    int TextHeight(const QTextLayout& layout) const {
        return std::max(layout.lineCount(), 1) * ItemHeight();
    }

    QListWidget* list_;
};

}  // namespace

QListWidget* MakeWrappingList(QWidget* parent, const QString& name, const QRect& place,
                              int lineHeight) {
    auto* list = NewListBox(parent, name, place);
    new FocusRing(list, 0);
    list->setWordWrap(true);
    list->setResizeMode(QListView::Adjust);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setItemDelegate(new WrappingItemDelegate(lineHeight, list));
    return list;
}

}  // namespace window_common
