#include "flat_group_box.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "background.h"

namespace window_common {

FlatGroupBox::FlatGroupBox(const QColor& fill, QWidget* parent) : QGroupBox(parent) {
    SetBackground(this, fill);
}

void FlatGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int frameTop = title().isEmpty() ? 0 : metrics.height() / 2;
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(0, frameTop, width() - 1, height() - frameTop - 1);
    if (title().isEmpty()) {
        return;
    }
    // The title holds "&&" for each "&" it shows (see Literal); drawn with mnemonics shown.
    constexpr int kCaptionLeft = 8;
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const int captionWidth = std::min(metrics.boundingRect(QRect(), kFlags, title()).width() + 2,
                                      width() - kCaptionLeft);
    const QRect captionArea(kCaptionLeft, 0, captionWidth, metrics.height());
    painter.fillRect(captionArea, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(captionArea, kFlags, title());
}

}  // namespace window_common
