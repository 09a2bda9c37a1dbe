// The kinds of control both windows are made of, and the few mechanics they share: plain-text
// captions, lists of fixed-height items, flat boxes in an exact colour, tab and stacking order.
#pragma once

#include <QFocusFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <initializer_list>
#include <utility>
#include <vector>

class QListWidget;
class QPainter;

namespace window_common {

// Buttons, group boxes, radio buttons and check boxes take "&" as the mark of a keyboard
// shortcut. Questionnaire texts are shown as written: "A&B" stays "A&B" and is no shortcut.
QString Literal(QString text);

// A plain-text label whose text starts at its top left. While it sizes itself it takes the
// size of its caption; once given a fixed width, longer text is cut off at the right.
class CaptionLabel : public QLabel {
    Q_OBJECT
  public:
    enum class Sizing { Auto, Fixed };

    CaptionLabel(const QString& caption, Sizing sizing, QWidget* parent);

    void SetCaption(const QString& caption);
    // Stops sizing to the caption; keeps the height.
    void FixWidth(int width);

  private:
    Sizing sizing_;
};

// A named label at `place` (an auto-sized label keeps only its corner).
CaptionLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption,
                        CaptionLabel::Sizing sizing, const QFont& font, const QRect& place);

// The focus of every control shows as a solid ring a pupil sees from the back of the room, in
// one colour: navy, at least 8:1 against each colour the windows show around it (white fields,
// the silver boxes, the green window, button faces), where the style's own hint, or its
// highlight colour, is faint against silver.
QColor FocusColour();
inline constexpr int kFocusWidth = 2;

// Paints the ring: kFocusWidth wide, along the inside of `ring`.
void PaintFocusRing(QPainter& painter, const QRect& ring);

// Shows the control's focus as the ring `inset` pixels inside its edge, drawn over whatever the
// control draws, while the control has the focus; no control moves. A focus frame, which
// screen readers pass over as Qt's own.
class FocusRing : public QFocusFrame {
    Q_OBJECT
  public:
    FocusRing(QWidget* control, int inset);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* control_;
    int inset_;
};

// A push button as on Windows: Space or Enter (either Enter key) clicks it while it has the
// focus; the focus ring lies inside the button's bevel.
class PushButton : public QPushButton {
    Q_OBJECT
  public:
    PushButton(const QString& caption, QWidget* parent);

    static constexpr int kFocusInset = 3;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A named push button. Enter presses only the button that has the focus: the windows have no
// default button.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QFont& font, const QRect& place);

// A radio button whose arrow keys choose, as on Windows: Up and Left choose the previous button
// of its group, Down and Right the next one, round from the last to the first, also when none
// was chosen yet. On Windows, being chosen is announced to a screen reader as the selection of
// the button, the event UI Automation gives a radio button (Qt's bridge passes on a change of
// "checked" for check boxes only).
// Its focus ring runs round its own row, beneath its text: where the buttons of a full group
// overlap, neither the ring nor a neighbour's text covers the other.
class RadioButton : public QRadioButton {
    Q_OBJECT
  public:
    RadioButton(const QString& text, QWidget* parent);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Its rectangle less the halves of its overlaps with the buttons beside it.
    QRect OwnRow() const;
};

// A group box filled flat in exactly one colour, its caption at the top left on a frame line
// that runs through the caption's middle. The style's shading would change the colour.
class FlatGroupBox : public QGroupBox {
    Q_OBJECT
  public:
    FlatGroupBox(const QColor& fill, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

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

// A named list box of fixed-height items at `place`, its focus shown by the ring.
QListWidget* MakeList(QWidget* parent, const QString& name, const QRect& place, int itemHeight);

// A list of check boxes for young pupils: a click anywhere on an item, or Space on the current
// item, ticks or unticks it, and no item is ever drawn as selected, so only the tick says
// what is chosen. While the list has the focus, the focus ring marks the current item. Each
// tick and untick is sent to a screen reader as a change of the item's "checked" state.
QListWidget* MakeCheckList(QWidget* parent, const QString& name, const QRect& place,
                           int itemHeight);

// Items that wrap onto further lines within the list's width, each line `lineHeight` high:
// every item is seen whole, without a horizontal scroll bar. A thin line with a gap on either
// side (kItemSeparation in all) parts each item from the next, so that the lines of two answers
// never read as one.
QListWidget* MakeWrappingList(QWidget* parent, const QString& name, const QRect& place,
                              int lineHeight);
inline constexpr int kItemSeparation = 9;

// One stop or more of a window's tab order: a control, or controls that follow one another
// (a question box's answer controls).
class TabStops {
  public:
    // Not explicit, so that an order reads as the plain list of its controls.
    TabStops(QWidget* control) : controls_{control} {}
    TabStops(std::vector<QWidget*> controls) : controls_(std::move(controls)) {}

    const std::vector<QWidget*>& Controls() const { return controls_; }

  private:
    std::vector<QWidget*> controls_;
};

// Tab runs through the controls in the given order.
void ChainTabOrder(std::initializer_list<TabStops> order);

// Stacks siblings in the given order, lowest first.
void StackInOrder(std::initializer_list<QWidget*> lowestFirst);

}  // namespace window_common
