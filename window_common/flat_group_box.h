// The question boxes' frame: one flat colour, the caption on the frame line.
#pragma once

#include <QColor>
#include <QGroupBox>

namespace window_common {

// A group box filled flat in exactly one colour, its caption at the top left on a frame line
// that runs through the caption's middle. The style's shading would change the colour.
class FlatGroupBox : public QGroupBox {
    Q_OBJECT
  public:
    FlatGroupBox(const QColor& fill, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace window_common
