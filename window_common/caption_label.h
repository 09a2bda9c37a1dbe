// The plain-text labels both windows show their captions in.
#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

namespace window_common {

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

}  // namespace window_common
