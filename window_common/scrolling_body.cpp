#include "scrolling_body.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "screen_place.h"

namespace window_common {

namespace {

constexpr int kScreenWidth = 1024;
// The sizable frame's left and right edges together, as both windows' outer sizes assume.
constexpr int kFrameWidth = 16;
constexpr int kBottomMargin = 8;

// The widest client area a window at `left` may have so that it and its frame fit the screen.
int WidestClientWidth(int left) {
    return kScreenWidth - left - kFrameWidth;
}

}  // namespace

ScrollingBody::ScrollingBody(QWidget* window, int layoutWidth, int bandHeight)
    : QObject(window), window_(window), layoutWidth_(layoutWidth), bandHeight_(bandHeight) {
    // Neither part paints a background: the window's colour shows through.
    bandView_ = new QWidget(window);
    bandView_->setObjectName(QStringLiteral("TopBand"));
    bandView_->setFixedHeight(bandHeight);
    band_ = new QWidget(bandView_);
    band_->setGeometry(0, 0, layoutWidth, bandHeight);

    scrollArea_ = new QScrollArea(window);
    scrollArea_->setObjectName(QStringLiteral("QuestionArea"));
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->viewport()->setAutoFillBackground(false);
    questions_ = new QWidget;
    questions_->setAutoFillBackground(false);
    questions_->resize(layoutWidth, 0);
    scrollArea_->setWidget(questions_);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bandView_);
    layout->addWidget(scrollArea_, 1);

    connect(scrollArea_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ScrollingBody::FollowHorizontalScroll);
}

void ScrollingBody::Place(QWidget* control, const QRect& windowPlace) const {
    control->setGeometry(control->parentWidget() == questions_
                             ? windowPlace.translated(0, -bandHeight_)
                             : windowPlace);
}

void ScrollingBody::FitContent(const WindowPlace& place) {
    clientWidth_ = place.ClientWidth;
    clientHeight_ = place.ClientHeight;
    widestClient_ = WidestClientWidth(place.Left);
    Fit();
}

void ScrollingBody::Fit() {
    int bottom = 0;
    for (const QWidget* child : questions_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden()) {
            bottom = std::max(bottom, child->geometry().bottom() + 1);
        }
    }
    // A margin below the lowest control only where the area scrolls: a layout that fits the
    // window keeps the window's own size.
    const int areaHeight = clientHeight_ - bandHeight_;
    const bool scrolls = bottom > areaHeight;
    questions_->resize(layoutWidth_, scrolls ? bottom + kBottomMargin : areaHeight);
    // The scroll bar gets room of its own instead of covering the right column, also where it
    // comes only because the window is lower on its screen than laid out.
    const int shownHeight =
        ClientSizeWithinScreen(window_, QSize(clientWidth_, clientHeight_)).height();
    const bool scrollsShown = questions_->height() > shownHeight - bandHeight_;
    // As wide as the bar itself is at this window's scaling.
    const int scrollBar = scrollsShown ? scrollArea_->verticalScrollBar()->sizeHint().width() : 0;
    const int width = std::max(clientWidth_, std::min(layoutWidth_ + scrollBar, widestClient_));
    ResizeWithinScreen(window_, QSize(width, clientHeight_));
}

void ScrollingBody::OpenAt(const WindowPlace& place) {
    designedCorner_ = place.Corner();
    window_->installEventFilter(this);
}

bool ScrollingBody::eventFilter(QObject* watched, QEvent* event) {
    // The first show: the system's window exists, so its frame is known, and is not yet seen.
    if (watched == window_ && event->type() == QEvent::Show && !opened_) {
        opened_ = true;
        PlaceOnScreen(window_, designedCorner_);
        Fit();
    }
    return QObject::eventFilter(watched, event);
}

void ScrollingBody::FollowHorizontalScroll(int offset) {
    band_->move(-offset, 0);
}

}  // namespace window_common
