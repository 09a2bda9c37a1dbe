#include "count_bar.h"

#include <QPainter>

namespace tally {

CountBar::CountBar(const QColor& colour, int cellWidth, int height, QWidget* parent)
    : QWidget(parent), colour_(colour), cellWidth_(cellWidth) {
    resize(0, height);
}

void CountBar::SetCount(std::int64_t count) {
    count_ = count;
    const std::int64_t room = parentWidget() != nullptr ? parentWidget()->width() - x() : 0;
    std::int64_t width = 0;
    if (count > 0 && room > 0) {
        // Compare before multiplying: a huge count must neither overflow nor be drawn.
        width = count > room / cellWidth_ ? room : count * cellWidth_;
    }
    resize(static_cast<int>(width), height());
    update();
}

void CountBar::SetCell(int cellWidth, int height) {
    cellWidth_ = cellWidth;
    resize(width(), height);
    SetCount(count_);
}

void CountBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colour_);
}

}  // namespace tally
