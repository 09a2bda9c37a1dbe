#include "caption_label.h"

#include <algorithm>

namespace window_common {

CaptionLabel::CaptionLabel(const QString& caption, Sizing sizing, QWidget* parent)
    : QLabel(parent), sizing_(sizing) {
    // Captions come from data.txt and answer files: never interpret them as markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetCaption(caption);
}

void CaptionLabel::SetCaption(const QString& caption) {
    setText(caption);
    if (sizing_ == Sizing::Auto) {
        const QSize size = sizeHint();
        // An empty caption keeps the line height, as the system's labels do.
        resize(size.width(), std::max(size.height(), fontMetrics().height()));
    }
}

void CaptionLabel::FixWidth(int width) {
    sizing_ = Sizing::Fixed;
    resize(width, height());
}

CaptionLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption,
                        CaptionLabel::Sizing sizing, const QFont& font, const QRect& place) {
    auto* label = new CaptionLabel(QString(), sizing, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setGeometry(place);
    label->SetCaption(caption);
    return label;
}

}  // namespace window_common
