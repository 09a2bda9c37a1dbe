#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QWidget>
#include <memory>

#include "window_common/fonts.h"
#include "window_common/wrapping_list.h"

namespace {

constexpr int kLineHeight = 35;

// Whether row y of the image holds anything but the background between x = left and right.
bool RowDrawnOn(const QImage& image, int y, int left, int right, const QColor& background) {
    for (int x = left; x < right; ++x) {
        if (image.pixelColor(x, y) != background) {
            return true;
        }
    }
    return false;
}

// An item's place in a wrapping list is its lines and the gap with the separating line below
// them. Each line of that place must show text, and the gap's lower half, below the separating
// line, nothing: a place counted with a line more than the item paints would show an empty line,
// one with a line less would have its last line painted over the separator and beyond.
TEST(WrappingList, EachItemIsPaintedOnExactlyTheLinesItsPlaceHas) {
    const QString japanese = QStringLiteral("席がえをしたいです。もっと外で遊ぶ時間がほしいです。");
    const QString words = QStringLiteral(
        "Lines break between words where they can: a word that does not fit goes whole onto the "
        "next line, and a word wider than the list is broken anywhere: ");
    const QStringList answers = {
        QStringLiteral("はい"),
        japanese + japanese + japanese + japanese,
        words + QString(30, QLatin1Char('w')),
        japanese + QLatin1Char(' ') + words,
    };
    for (const int width : {953, 480, 240}) {
        SCOPED_TRACE(width);
        const auto window = std::make_unique<QWidget>();
        window->resize(width + 20, 4000);
        QListWidget* list = window_common::MakeWrappingList(
            window.get(), QStringLiteral("List"), QRect(10, 10, width, 3980), kLineHeight);
        list->setFont(window_common::ProportionalGothic(kLineHeight));
        list->addItems(answers);
        window->show();
        // As nobody has touched it: no item current, so no item's focus frame is drawn.
        list->clearFocus();
        list->setCurrentIndex(QModelIndex());
        QApplication::processEvents();

        const QImage shown = list->viewport()->grab().toImage();
        const QColor background = list->palette().color(QPalette::Base);
        const int right = list->viewport()->width();
        int lines = 0;
        for (int item = 0; item < list->count(); ++item) {
            SCOPED_TRACE(item);
            const QRect place = list->visualItemRect(list->item(item));
            ASSERT_LE(place.bottom(), shown.height()) << "the whole list is in view";
            const int textHeight = place.height() - window_common::kItemSeparation;
            ASSERT_EQ(textHeight % kLineHeight, 0);
            for (int line = 0; line < textHeight / kLineHeight; ++line) {
                const int top = place.top() + line * kLineHeight;
                bool drawn = false;
                for (int y = top; y < top + kLineHeight && !drawn; ++y) {
                    drawn = RowDrawnOn(shown, y, 0, right, background);
                }
                EXPECT_TRUE(drawn) << "line " << line << " of its place shows text";
            }
            // Below the text: a glyph's descent at most, the separating line, then nothing.
            for (int y = place.bottom() + 1 - window_common::kItemSeparation / 2;
                 y <= place.bottom(); ++y) {
                EXPECT_FALSE(RowDrawnOn(shown, y, 0, right, background))
                    << "row " << y - place.top() << " of its place, below the separating line";
            }
            lines += textHeight / kLineHeight;
        }
        // The cases wrap: the longer answers take more than one line at every width.
        EXPECT_GT(lines, list->count() + 2);
    }
}

}  // namespace
