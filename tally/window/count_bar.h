// The bar of a count: one cell per respondent in the row's colour.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

namespace tally {

// A bar of one cell per respondent in a fixed colour, starting at its own left edge and cut
// off at the right edge of its parent box. Holds the count rather than a caption of spaces,
// so that even a count of billions costs nothing.
class CountBar : public QWidget {
    Q_OBJECT
  public:
    CountBar(const QColor& colour, int cellWidth, int height, QWidget* parent);

    // A count of 0 or less shows no bar.
    void SetCount(std::int64_t count);
    std::int64_t Count() const { return count_; }
    // The cell and the bar's height, for a view that grows with its window; the count stays.
    void SetCell(int cellWidth, int height);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_;
    int cellWidth_;
    std::int64_t count_ = 0;
};

}  // namespace tally
