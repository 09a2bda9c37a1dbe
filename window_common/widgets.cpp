/*
 * Makes and paints the controls of the windows: labels, push buttons, radio buttons, group boxes
 * and three kinds of list. Helpers such as the focus overlay and the item delegates are children
 * of the control they serve, so Qt deletes them with it. The overlay, the radio button and the
 * check list's delegate share PaintFocusRing, which keeps their focus marks alike. List rows get
 * their height and their look from the delegates. ChainTabOrder and StackInOrder work on controls
 * that already exist.
 */
#include "widgets.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "background.h"

namespace window_common {

// Qt reads a single "&" in a caption as the mark of a shortcut letter, so "Q&A" is passed on as
// "Q&&A" and shows as "Q&A". Apply it once only: a second call would double the signs again.
QString Literal(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

CaptionLabel::CaptionLabel(const QString& caption, Sizing sizing, QWidget* parent)
    : QLabel(parent), sizing_(sizing) {
    // Captions come from data.txt and answer files: never interpret them as markup.
    setTextFormat(Qt::PlainText);
    // QLabel centres its text vertically by default; in a label taller than its text this keeps
    // the first line at the top.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetCaption(caption);
}

// A Fixed label changes only its text. An Auto label is also resized to that text, which replaces
// any size it was given before.
void CaptionLabel::SetCaption(const QString& caption) {
    setText(caption);
    if (sizing_ == Sizing::Auto) {
        const QSize size = sizeHint();
        // An empty caption keeps the line height, as the system's labels do.
        resize(size.width(), std::max(size.height(), fontMetrics().height()));
    }
}

// Ends automatic sizing for good: later captions keep this width, and the height stays as it is
// now.
void CaptionLabel::FixWidth(int width) {
    sizing_ = Sizing::Fixed;
    resize(width, height());
}

CaptionLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption,
                        CaptionLabel::Sizing sizing, const QFont& font, const QRect& place) {
    // Created empty and given its caption last: an Auto label measures the caption with the font
    // set by then, and setGeometry after that would undo the measured size. Of an Auto label's
    // `place` only the corner therefore lasts.
    auto* label = new CaptionLabel(QString(), sizing, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setGeometry(place);
    label->SetCaption(caption);
    return label;
}

QColor FocusColour() {
    return {0, 0, 128};
}

// Draws four filled strips that lie wholly inside `ring`. QRect's right() and bottom() name the
// last pixel, hence the + 1: for a ring 100 wide from 0, right() is 99 and a strip 2 wide would
// start at 98.
void PaintFocusRing(QPainter& painter, const QRect& ring) {
    const QColor colour = FocusColour();
    painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), kFocusWidth), colour);
    painter.fillRect(QRect(ring.left(), ring.bottom() + 1 - kFocusWidth, ring.width(), kFocusWidth),
                     colour);
    painter.fillRect(QRect(ring.left(), ring.top(), kFocusWidth, ring.height()), colour);
    painter.fillRect(QRect(ring.right() + 1 - kFocusWidth, ring.top(), kFocusWidth, ring.height()),
                     colour);
}

// A child of the control that lies over it. The control is not handed to QFocusFrame::setWidget;
// the event filter below does the following instead.
FocusRing::FocusRing(QWidget* control, int inset)
    : QFocusFrame(control), control_(control), inset_(inset) {
    // An explicitly hidden child stays hidden when its parent is shown, so the ring waits for the
    // first FocusIn.
    hide();
    control->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_) {
        switch (event->type()) {
            case QEvent::FocusIn:
                // The control's own rect() fits because the ring is its child. It is raised on
                // each FocusIn because a list's viewport is a child too and would otherwise cover
                // it.
                setGeometry(control_->rect());
                raise();
                show();
                break;
            case QEvent::FocusOut:
                hide();
                break;
            case QEvent::Resize:
                setGeometry(control_->rect());
                break;
            default:
                break;
        }
    }
    // The events are only watched, not consumed, so the control still handles its own focus and
    // resize.
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintFocusRing(painter, rect().adjusted(inset_, inset_, -inset_, -inset_));
}

PushButton::PushButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    new FocusRing(this, kFocusInset);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the number pad carries KeypadModifier, which is masked out so that both
    // Enter keys act alike. Enter with Ctrl, Shift or Alt goes to Qt's own handling.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // One click per press: a held key does not send or tally again and again.
        if (!event->isAutoRepeat()) {
            click();
        }
        // Repeats end here as well; passed on, they could still reach Qt's own click on Enter.
        return;
    }
    QPushButton::keyPressEvent(event);
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QFont& font, const QRect& place) {
    auto* button = new PushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setFont(font);
    // In a dialog Qt makes push buttons auto-default, and one of them would then answer an Enter
    // pressed in another control.
    button->setAutoDefault(false);
    return button;
}

RadioButton::RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
#ifdef Q_OS_WIN
    connect(this, &QAbstractButton::toggled, this, [this](bool chosen) {
        // toggled also comes from the button that loses the choice; only the newly chosen one is
        // announced, and only while an accessibility client is listening.
        if (chosen && QAccessible::isActive()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            QAccessible::updateAccessibility(&event);
        }
    });
#endif
}

// Moves the choice with the arrow keys, round the ends of the group. Keys other than arrows,
// arrows with a modifier and a button without a parent are left to Qt.
void RadioButton::keyPressEvent(QKeyEvent* event) {
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            step = 1;
            break;
        default:
            break;
    }
    if (step == 0 || parentWidget() == nullptr ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QRadioButton::keyPressEvent(event);
        return;
    }
    // The group: the radio buttons beside this one that can be chosen, in their order.
    std::vector<RadioButton*> group;
    // The group is found by parent alone, so radio buttons of separate questions need separate
    // parents. The order is that of the parent's child list, which raise() changes too.
    for (RadioButton* button :
         parentWidget()->findChildren<RadioButton*>(Qt::FindDirectChildrenOnly)) {
        // This button is taken in whatever its state, so the group is never empty and the search
        // below always finds it.
        if (button == this || (button->isVisible() && button->isEnabled())) {
            group.push_back(button);
        }
    }
    const auto count = static_cast<std::ptrdiff_t>(group.size());
    const std::ptrdiff_t here = std::find(group.begin(), group.end(), this) - group.begin();
    // Adding `count` keeps the left side of % from going negative. With three buttons, Up on the
    // first gives (0 - 1 + 3) % 3 = 2, the last; Down on the last gives (2 + 1 + 3) % 3 = 0, the
    // first.
    RadioButton* target = group[static_cast<std::size_t>((here + step + count) % count)];
    target->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    if (!target->isChecked()) {
        // click() instead of setChecked(), so that handlers of the clicked signal run as they do
        // for the mouse.
        target->click();
    }
}

void RadioButton::paintEvent(QPaintEvent* event) {
    if (!hasFocus()) {
        QRadioButton::paintEvent(event);
        return;
    }
    const QRect row = OwnRow();
    {
        // This painter must end before QRadioButton opens its own, since a widget can have only
        // one active painter. The ring goes first so that the text lies over it.
        QPainter painter(this);
        PaintFocusRing(painter, row);
    }
    QRadioButton::paintEvent(event);
    // The circle lies on the ring's left side: that side is drawn again over its edge.
    QPainter painter(this);
    painter.fillRect(QRect(row.left(), row.top(), kFocusWidth, row.height()), FocusColour());
}

// The part of this button, in its own coordinates, that it does not share with overlapping
// neighbours; each overlap is split at its middle. With buttons 24 high at y 0 and y 20 the
// overlap is 20 to 23 and the middle 22: the upper one keeps rows up to 21, the lower one starts
// at its own row 2, which is 22 in the parent.
QRect RadioButton::OwnRow() const {
    QRect own = rect();
    if (parentWidget() == nullptr) {
        return own;
    }
    for (const RadioButton* other :
         parentWidget()->findChildren<RadioButton*>(Qt::FindDirectChildrenOnly)) {
        const QRect overlap = geometry().intersected(other->geometry());
        if (other == this || other->isHidden() || overlap.isEmpty()) {
            continue;
        }
        const int middle = overlap.top() + overlap.height() / 2 - y();
        if (other->y() < y()) {
            own.setTop(std::max(own.top(), middle));
        } else {
            own.setBottom(std::min(own.bottom(), middle - 1));
        }
    }
    return own;
}

FlatGroupBox::FlatGroupBox(const QColor& fill, QWidget* parent) : QGroupBox(parent) {
    SetBackground(this, fill);
}

void FlatGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // The frame's top line runs through the middle of the title: with a font 16 high it lies at 8.
    // Without a title it lies at the top edge.
    const int frameTop = title().isEmpty() ? 0 : metrics.height() / 2;
    painter.setPen(QColor(128, 128, 128));
    // A one pixel pen draws one pixel beyond the given width and height, so both are one less to
    // keep the right and bottom lines inside.
    painter.drawRect(0, frameTop, width() - 1, height() - frameTop - 1);
    if (title().isEmpty()) {
        return;
    }
    // The title holds "&&" for each "&" it shows (see Literal); drawn with mnemonics shown.
    constexpr int kCaptionLeft = 8;
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    // A title too long for the box is cut at the box's right edge.
    const int captionWidth = std::min(metrics.boundingRect(QRect(), kFlags, title()).width() + 2,
                                      width() - kCaptionLeft);
    const QRect captionArea(kCaptionLeft, 0, captionWidth, metrics.height());
    // Clears the piece of the frame line behind the title, so it must come after the frame and
    // before the text.
    painter.fillRect(captionArea, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(captionArea, kFlags, title());
}

FixedHeightItemDelegate::FixedHeightItemDelegate(int itemHeight, QObject* parent)
    : QStyledItemDelegate(parent), itemHeight_(itemHeight) {}

QSize FixedHeightItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    // Only the height is replaced; the width still follows the item's content.
    return {QStyledItemDelegate::sizeHint(option, index).width(), itemHeight_};
}

namespace {

QListWidget* NewList(QWidget* parent, const QString& name, const QRect& place) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setGeometry(place);
    // Controls may lie beneath a list (the rows of its question); a style that leaves part
    // of the frame unpainted (the Windows one does) would let them show through at the edge.
    list->setAutoFillBackground(true);
    return list;
}

}  // namespace

QListWidget* MakeList(QWidget* parent, const QString& name, const QRect& place, int itemHeight) {
    auto* list = NewList(parent, name, place);
    new FocusRing(list, 0);
    // Qt then measures one item and uses its size for all, which suits rows whose height the
    // delegate fixes.
    list->setUniformItemSizes(true);
    // A view does not own its delegate; the list as parent is what deletes it.
    list->setItemDelegate(new FixedHeightItemDelegate(itemHeight, list));
    return list;
}

namespace {

void ToggleCheck(QAbstractItemModel* model, const QModelIndex& index) {
    // A partly checked item counts as unchecked here and becomes checked. The setData below makes
    // the model emit dataChanged, which leads to AnnounceTickChanges.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// The whole item is the check box's target; selection is never drawn.
class CheckListItemDelegate : public FixedHeightItemDelegate {
  public:
    using FixedHeightItemDelegate::FixedHeightItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (option.state & QStyle::State_HasFocus) {
            // The current item, for Space: the focus ring, beneath its box and text, never a
            // fill that looks chosen.
            PaintFocusRing(*painter, option.rect);
        }
        QStyleOptionViewItem plain(option);
        // With these states removed the base class draws neither a selection, a hover effect nor
        // the style's own focus mark over the ring.
        plain.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        FixedHeightItemDelegate::paint(painter, plain, index);
    }

  protected:
    // Replaces the base class's handling, which toggles only on the box itself; calling it as well
    // could toggle twice. True means the event is used up, false leaves it to the view.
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

// Rows as tall as their wrapped text needs. ItemHeight() is here the distance from line to line,
// not the height of a row.
class WrappingItemDelegate : public FixedHeightItemDelegate {
  public:
    WrappingItemDelegate(int lineHeight, QListWidget* list)
        : FixedHeightItemDelegate(lineHeight, list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem item(option);
        // Fills in the item's text and font from the model; the option handed over by the view
        // does not hold the text yet.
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
        // Without its text the style draws just the item's background and state; the text is then
        // drawn from the layout, so its lines break where sizeHint counted them.
        item.text.clear();
        QStyle* style = list_->style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, list_);

        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(
            item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // Centres the font in its line: a font 14 high in a line of 20 starts 3 lower. A font
        // taller than the line starts at the top instead of above the row.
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
        // The view paints the next items with the same painter, so font and pen must be put back.
        painter->restore();
    }

  private:
    static constexpr int kTextMargin = 2;

    // The viewport's width, not the list's, so a vertical scroll bar is already taken off.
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
            // At least 1, because a very narrow viewport would make the text width zero or
            // negative.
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

// Qt's item views say nothing when an item's tick changes: a screen reader would read the new
// state only when asked. Each item whose tick changed is announced as a state change of that
// item, the list's child of the same row.
void AnnounceTickChanges(QListWidget* list, const QModelIndex& first, const QModelIndex& last,
                         const QList<int>& roles) {
    // An empty role list is Qt's way of saying that anything may have changed, so it counts as a
    // tick change.
    if (!QAccessible::isActive() || (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))) {
        return;
    }
    QAccessible::State changed;
    // Marks which state changed, not its new value, so ticking and unticking send the same event.
    changed.checked = true;
    for (int row = first.row(); row <= last.row(); ++row) {
        QAccessibleStateChangeEvent event(list, changed);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace

// No FocusRing is attached here: the delegate marks the current row instead of the whole list.
QListWidget* MakeCheckList(QWidget* parent, const QString& name, const QRect& place,
                           int itemHeight) {
    auto* list = NewList(parent, name, place);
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

QListWidget* MakeWrappingList(QWidget* parent, const QString& name, const QRect& place,
                              int lineHeight) {
    auto* list = NewList(parent, name, place);
    new FocusRing(list, 0);
    list->setWordWrap(true);
    // A new width changes where lines break and so the row heights; Adjust lays the items out
    // again on every resize. Uniform sizes stay off for the same reason.
    list->setResizeMode(QListView::Adjust);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One answer can be taller than the list; scrolling by whole items would jump past its lower
    // lines.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setItemDelegate(new WrappingItemDelegate(lineHeight, list));
    return list;
}

// Links each control to the one before it, across the groups too: A, then B and C, then D gives A
// to B, B to C and C to D. An empty group is skipped. The controls must already be in the same
// window.
void ChainTabOrder(std::initializer_list<TabStops> order) {
    QWidget* previous = nullptr;
    for (const TabStops& stops : order) {
        for (QWidget* control : stops.Controls()) {
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, control);
            }
            previous = control;
        }
    }
}

// Each widget goes above its siblings in turn, so the last one ends on top and siblings not listed
// end up beneath them all.
void StackInOrder(std::initializer_list<QWidget*> lowestFirst) {
    for (QWidget* widget : lowestFirst) {
        widget->raise();
    }
}

}  // namespace window_common
