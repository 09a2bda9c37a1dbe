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
// More than any style's vertical scroll bar is wide: a window wider than its layout by this
// has been made so by its user.
constexpr int kWidestBar = 64;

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

    bandView_->installEventFilter(this);
    scrollArea_->installEventFilter(this);
    connect(scrollArea_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ScrollingBody::FollowHorizontalScroll);
}

void ScrollingBody::Place(QWidget* control, const QRect& windowPlace) const {
    control->setGeometry(control->parentWidget() == questions_
                             ? windowPlace.translated(0, -bandHeight_)
                             : windowPlace);
}

void ScrollingBody::KeepAtRightEdge(std::vector<QWidget*> controls, int furthest) {
    for (QWidget* control : controls) {
        rightEdgeControls_.emplace_back(control, control->x());
    }
    furthestShift_ = furthest;
    ArrangeBand();
}

void ScrollingBody::FitContent(const WindowPlace& place) {
    clientWidth_ = place.ClientWidth;
    clientHeight_ = place.ClientHeight;
    widestClient_ = WidestClientWidth(place.Left);
    Fit();
}

QSize ScrollingBody::ShownExtent() const {
    QSize extent(0, 0);
    for (const QWidget* child : questions_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden()) {
            extent = extent.expandedTo(
                QSize(child->geometry().right() + 1, child->geometry().bottom() + 1));
        }
    }
    return extent;
}

void ScrollingBody::Fit() {
    // The scroll bar gets room of its own instead of covering the right column, also where it
    // comes only because the window is lower on its screen than laid out.
    const int shownHeight =
        ClientSizeWithinScreen(window_, QSize(clientWidth_, clientHeight_)).height();
    const bool scrollsShown = ShownExtent().height() > shownHeight - bandHeight_;
    // As wide as the bar itself is at this window's scaling.
    const int scrollBar = scrollsShown ? scrollArea_->verticalScrollBar()->sizeHint().width() : 0;
    const int width = std::max(clientWidth_, std::min(layoutWidth_ + scrollBar, widestClient_));
    if (!MadeLargerByItsUser()) {
        ResizeWithinScreen(window_, QSize(width, clientHeight_));
    }
    SizeQuestions();
}

bool ScrollingBody::MadeLargerByItsUser() const {
    // Qt's rounding on a scaled screen may add a pixel or two to a window's size.
    constexpr int kRounding = 2;
    return window_->isVisible() &&
           (window_->width() > std::max(clientWidth_, layoutWidth_) + kWidestBar ||
            window_->height() > clientHeight_ + kRounding);
}

void ScrollingBody::SizeQuestions() {
    const QSize extent = ShownExtent();
    const QSize visible = scrollArea_->maximumViewportSize();
    // Sideways the area is as wide as its controls, so a window as wide as they are shows no
    // horizontal scroll bar; while the band scrolls with it, as wide as the band.
    const int width = BandFits() ? extent.width() : std::max(extent.width(), layoutWidth_);
    // Each bar takes room from the other direction.
    const int verticalBar = scrollArea_->verticalScrollBar()->sizeHint().width();
    const int horizontalBar = scrollArea_->horizontalScrollBar()->sizeHint().height();
    bool down = extent.height() > visible.height();
    const bool across = width > visible.width() - (down ? verticalBar : 0);
    down = down || (across && extent.height() > visible.height() - horizontalBar);
    // A margin below the lowest control only where the area scrolls; otherwise the area fills
    // what the window shows of it.
    const int height =
        down ? extent.height() + kBottomMargin : visible.height() - (across ? horizontalBar : 0);
    questions_->resize(width, height);
}

bool ScrollingBody::BandFits() const {
    return layoutWidth_ - bandView_->width() <= furthestShift_;
}

void ScrollingBody::ArrangeBand() {
    const int shortfall = std::max(layoutWidth_ - bandView_->width(), 0);
    const int shift = BandFits() ? shortfall : 0;
    for (const auto& [control, laidOutLeft] : rightEdgeControls_) {
        control->move(laidOutLeft - shift, control->y());
    }
    band_->resize(layoutWidth_ - shift, bandHeight_);
    FollowHorizontalScroll(scrollArea_->horizontalScrollBar()->value());
    emit BandArranged();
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
    } else if (watched == bandView_ && event->type() == QEvent::Resize) {
        ArrangeBand();
    } else if (watched == scrollArea_ && event->type() == QEvent::Resize) {
        emit AreaResized(scrollArea_->maximumViewportSize());
        SizeQuestions();
    }
    return QObject::eventFilter(watched, event);
}

void ScrollingBody::FollowHorizontalScroll(int offset) {
    band_->move(BandFits() ? 0 : -offset, 0);
}

}  // namespace window_common
