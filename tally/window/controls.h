// The tally window's own kinds of control: labels that size themselves like the system's,
// bars painted one cell per respondent, and the white question boxes.
#pragma once

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <cstdint>

namespace tally {

// A plain-text label whose text starts at its top left. While it sizes itself it takes the
// size of its caption; once given a fixed width, longer text is cut off at the right.
class Label : public QLabel {
    Q_OBJECT
  public:
    enum class Sizing { Auto, Fixed };

    Label(const QString& caption, Sizing sizing, QWidget* parent);

    void SetCaption(const QString& caption);
    // Stops sizing to the caption; keeps the height.
    void FixWidth(int width);

  private:
    Sizing sizing_;
};

// A bar of one cell per respondent in a fixed colour, starting at its own left edge and cut
// off at the right edge of its parent box. Holds the count rather than a caption of spaces,
// so that even a count of billions costs nothing.
class BarLabel : public QWidget {
    Q_OBJECT
  public:
    BarLabel(const QColor& colour, int cellWidth, int height, QWidget* parent);

    // A count of 0 or less shows no bar.
    void SetCount(std::int64_t count);
    std::int64_t Count() const { return count_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_;
    int cellWidth_;
    std::int64_t count_ = 0;
};

// A group box filled white, its caption at the top left on a frame line that runs through
// the caption's middle, as the question boxes have always looked.
class WhiteBox : public QGroupBox {
    Q_OBJECT
  public:
    explicit WhiteBox(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tally
