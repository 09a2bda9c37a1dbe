// The radio button of a question: arrow keys choose, its ring round its own row.
#pragma once

#include <QRadioButton>
#include <QRect>
#include <QString>

namespace window_common {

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

}  // namespace window_common
