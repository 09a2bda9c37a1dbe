#include "controls.h"

#include <QPainter>

#include <algorithm>
#include "window_common/background.h"

namespace tally {

Label::Label(const QString& caption, Sizing sizing, QWidget* parent)
    : QLabel(parent), sizing_(sizing) {
    // Captions come from data.txt and answer files: never interpret them as markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetCaption(caption);
}

void Label::SetCaption(const QString& caption) {
    setText(caption);
    if (sizing_ == Sizing::Auto) {
        const QSize size = sizeHint();
        // An empty caption keeps the line height, as the system's labels do.
        resize(size.width(), std::max(size.height(), fontMetrics().height()));
    }
}

void Label::FixWidth(int width) {
    sizing_ = Sizing::Fixed;
    resize(width, height());
}

BarLabel::BarLabel(const QColor& colour, int cellWidth, int height, QWidget* parent)
    : QWidget(parent), colour_(colour), cellWidth_(cellWidth) {
    resize(0, height);
}

void BarLabel::SetCount(std::int64_t count) {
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

void BarLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colour_);
}

WhiteBox::WhiteBox(QWidget* parent) : QGroupBox(parent) {
    window_common::SetBackground(this, Qt::white);
}

void WhiteBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int frameTop = metrics.height() / 2;
    painter.setPen(QColor(220, 220, 220));
    painter.drawRect(0, frameTop, width() - 1, height() - frameTop - 1);
    if (title().isEmpty()) {
        return;
    }
    constexpr int captionLeft = 8;
    const int captionWidth =
        std::min(metrics.horizontalAdvance(title()) + 2, width() - captionLeft);
    const QRect captionArea(captionLeft, 0, captionWidth, metrics.height());
    painter.fillRect(captionArea, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(captionArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
}

}  // namespace tally
