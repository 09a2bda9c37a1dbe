// The body of both windows: a top band (title, buttons) that never scrolls away, over the
// question area, which alone scrolls up and down. When the window is narrower than the
// layout (a small screen at a large scaling), the band's buttons on the right keep to the
// window's right edge, so they stay on screen while the questions scroll sideways under the
// band; only a window narrower still scrolls the band sideways with the questions, so every
// control can always be reached.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <utility>
#include <vector>

#include "window_layout.h"

class QScrollArea;

namespace window_common {

class ScrollingBody : public QObject {
    Q_OBJECT
  public:
    // `layoutWidth` is the width the controls need; the band holds everything above
    // `bandHeight` (in the window's client coordinates).
    ScrollingBody(QWidget* window, int layoutWidth, int bandHeight);

    // The parents of the controls. Both are placed with window client coordinates (Place).
    QWidget* Band() const { return band_; }
    QWidget* Questions() const { return questions_; }

    // Puts a control of the band or of the question area at its place in the window.
    void Place(QWidget* control, const QRect& windowPlace) const;

    // Band controls (placed before) that keep their distance from the window's right edge in a
    // window narrower than the layout, moving left by `furthest` pixels at most; in a window
    // narrower still they stay where they are laid out.
    void KeepAtRightEdge(std::vector<QWidget*> controls, int furthest);

    // Makes the question area as tall as its lowest shown control needs (at least the rest of
    // the window's client height), and the window its client width wide, or wider by the
    // vertical scroll bar when there is one, but never wider than a 1024 pixels wide screen
    // (the XGA projectors of many classrooms) allows; a window on screen stays inside its
    // screen's available area (see screen_place.h).
    void FitContent(const WindowPlace& place);

    // Where the window's frame opens, from its screen's top left corner. When it is first shown
    // it is placed there, moved and shrunk into the screen's available area where it would not
    // fit; shrunk, it is widened by the vertical scroll bar as far as the area allows.
    void OpenAt(const WindowPlace& place);

  signals:
    // The band's controls have moved with the window's width.
    void BandArranged();
    // The question area's visible size (without scroll bars) has changed; its controls may
    // change with it before the area is sized to them.
    void AreaResized(QSize visible);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // FitContent with its last arguments, for the height the window gets on its screen.
    void Fit();
    // The question area's size: its shown controls' extent, at least its visible size.
    void SizeQuestions();
    QSize ShownExtent() const;
    // Whether the band keeps to the window's width (its right-edge controls moved in).
    bool BandFits() const;
    // Whether the window is larger than any size FitContent gives it (enlarged or maximized):
    // then it keeps its size.
    bool MadeLargerByItsUser() const;
    void ArrangeBand();
    void FollowHorizontalScroll(int offset);

    QWidget* window_;
    int layoutWidth_;
    int bandHeight_;
    QWidget* bandView_ = nullptr;
    QWidget* band_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QWidget* questions_ = nullptr;
    QPoint designedCorner_;
    std::vector<std::pair<QWidget*, int>> rightEdgeControls_;  // with their laid-out left
    int furthestShift_ = 0;
    bool opened_ = false;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int widestClient_ = 0;
};

}  // namespace window_common
