// The one focus ring every focusable control shows, and its colour and width.
#pragma once

#include <QColor>
#include <QFocusFrame>
#include <QRect>
#include <functional>

class QPainter;

namespace window_common {

// The focus of every control shows as a solid ring a pupil sees from the back of the room, in
// one colour: navy, at least 8:1 against each colour the windows show around it (white fields,
// the silver boxes, the green window, button faces), where the style's own hint, or its
// highlight colour, is faint against silver.
QColor FocusColour();
inline constexpr int kFocusWidth = 2;

// Paints the ring: kFocusWidth wide, along the inside of `ring`.
void PaintFocusRing(QPainter& painter, const QRect& ring);

// Paints the ring as PaintFocusRing does, less each of the screen's pixels within kFocusHalo of
// the ink `paintInk` draws (at 150 % kFocusHalo is 1.5 pixels: 2 of the screen's), so that
// the ring never touches a glyph drawn over it: text that fills its row, as a list item's does,
// keeps every stroke apart from the ring.
void PaintFocusRingClearOf(QPainter& painter, const QRect& ring,
                           const std::function<void(QPainter&)>& paintInk);
inline constexpr int kFocusHalo = 1;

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

}  // namespace window_common
