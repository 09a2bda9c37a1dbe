#include "focus_indicator.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

namespace test_support {

namespace {

double Linear(int channel) {
    const double value = channel / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    return 0.2126 * Linear(colour.red()) + 0.7152 * Linear(colour.green()) +
           0.0722 * Linear(colour.blue());
}

QImage GrabInScreenPixels(QWidget& window) {
    QApplication::processEvents();
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The most frequent colour of the list.
QRgb Commonest(const std::vector<QRgb>& colours) {
    std::map<QRgb, int> counts;
    for (const QRgb colour : colours) {
        ++counts[colour];
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The pixels of the window's grab that `area` of the control (in its coordinates) touches.
QRect InScreenPixels(QWidget& window, QWidget& control, const QRect& area, double scale) {
    const QRect logical(control.mapTo(&window, area.topLeft()), area.size());
    return {QPoint(static_cast<int>(std::floor(logical.left() * scale)),
                   static_cast<int>(std::floor(logical.top() * scale))),
            QPoint(static_cast<int>(std::ceil((logical.right() + 1) * scale)) - 1,
                   static_cast<int>(std::ceil((logical.bottom() + 1) * scale)) - 1)};
}

std::string Named(QRgb colour) {
    return QColor(colour).name().toStdString();
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
    const double lighter = std::max(Luminance(first), Luminance(second));
    const double darker = std::min(Luminance(first), Luminance(second));
    return (lighter + 0.05) / (darker + 0.05);
}

::testing::AssertionResult ShowsFocusIndicator(QWidget& window, QWidget& control, const QRect& area,
                                               int depth) {
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    const QImage unfocused = GrabInScreenPixels(window);
    control.setFocus(Qt::TabFocusReason);
    if (!control.hasFocus()) {
        return ::testing::AssertionFailure() << "the control takes no focus";
    }
    const QImage focused = GrabInScreenPixels(window);
    const double scale = focused.devicePixelRatio();

    // The area in the screen's pixels: every pixel it touches.
    const QRect shown = InScreenPixels(window, control, area, scale);
    const int band = static_cast<int>(std::ceil(depth * scale));
    if (!focused.rect().contains(shown)) {
        return ::testing::AssertionFailure() << "the area is not wholly in the window's view";
    }

    int changedOutside = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (!shown.contains(x, y) && focused.pixel(x, y) != unfocused.pixel(x, y)) {
                ++changedOutside;
            }
        }
    }
    if (changedOutside > 0) {
        return ::testing::AssertionFailure()
               << changedOutside << " pixels changed outside the control's area";
    }

    const auto strong = [&](QPoint at) {
        return shown.contains(at) && ContrastRatio(focused.pixelColor(at),
                                                   unfocused.pixelColor(at)) >= kLeastFocusContrast;
    };
    struct Side {
        const char* Name;
        QPoint Start;   // the first pixel of the side, on the edge
        QPoint Along;   // the step along the side
        QPoint Inward;  // the step into the area
        int Length;
    };
    const Side sides[] = {
        {"top", shown.topLeft(), {1, 0}, {0, 1}, shown.width()},
        {"bottom", shown.bottomLeft(), {1, 0}, {0, -1}, shown.width()},
        {"left", shown.topLeft(), {0, 1}, {1, 0}, shown.height()},
        {"right", shown.topRight(), {0, 1}, {-1, 0}, shown.height()},
    };
    std::ostringstream report;
    bool seen = true;
    for (const Side& side : sides) {
        std::vector<QRgb> ring;
        std::vector<QRgb> outside;
        std::vector<QRgb> inside;
        // Between the corners: a ring inside the edge starts only that far along.
        const int length = side.Length - 2 * band;
        int covered = 0;
        for (int along = band; along < side.Length - band; ++along) {
            const QPoint edge = side.Start + side.Along * along;
            int depthIn = 0;
            while (depthIn < band && !strong(edge + side.Inward * depthIn)) {
                ++depthIn;
            }
            if (depthIn == band) {
                continue;
            }
            ++covered;
            const QPoint first = edge + side.Inward * depthIn;
            QPoint last = first;
            while (strong(last + side.Inward)) {
                last += side.Inward;
            }
            ring.push_back(focused.pixel(first));
            const QPoint before = first - side.Inward;
            const QPoint after = last + side.Inward;
            if (focused.rect().contains(before)) {
                outside.push_back(focused.pixel(before));
            }
            if (focused.rect().contains(after)) {
                inside.push_back(focused.pixel(after));
            }
        }
        report << side.Name << ": " << covered << " of " << length;
        if (covered * 10 < length * 9 || outside.empty() || inside.empty()) {
            report << " covered; ";
            seen = false;
            continue;
        }
        const QRgb colour = Commonest(ring);
        const double againstOutside = ContrastRatio(colour, Commonest(outside));
        const double againstInside = ContrastRatio(colour, Commonest(inside));
        report << ", " << Named(colour) << " between " << Named(Commonest(outside)) << " ("
               << againstOutside << ":1) and " << Named(Commonest(inside)) << " (" << againstInside
               << ":1); ";
        seen =
            seen && againstOutside >= kLeastFocusContrast && againstInside >= kLeastFocusContrast;
    }
    if (!seen) {
        return ::testing::AssertionFailure() << "at " << scale * 100 << " %: " << report.str();
    }
    return ::testing::AssertionSuccess() << report.str();
}

::testing::AssertionResult FocusKeepsClearOfItemText(QWidget& window, QListWidget& list) {
    QListWidgetItem* item = list.currentItem();
    if (item == nullptr) {
        return ::testing::AssertionFailure() << "the list has no current item";
    }
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    const QImage unfocused = GrabInScreenPixels(window);
    const QString text = item->text();
    item->setText(QString());
    const QImage withoutText = GrabInScreenPixels(window);
    item->setText(text);
    list.setFocus(Qt::TabFocusReason);
    if (!list.hasFocus()) {
        return ::testing::AssertionFailure() << "the list takes no focus";
    }
    const QImage focused = GrabInScreenPixels(window);
    const double scale = focused.devicePixelRatio();
    const QRect shown =
        InScreenPixels(window, *list.viewport(), list.visualItemRect(item), scale) & focused.rect();

    const auto glyph = [&](int x, int y) {
        return shown.contains(x, y) && unfocused.pixel(x, y) != withoutText.pixel(x, y);
    };
    int glyphPixels = 0;
    int changed = 0;
    int touching = 0;
    QRect touched;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            glyphPixels += glyph(x, y) ? 1 : 0;
            if (focused.pixel(x, y) == unfocused.pixel(x, y)) {
                continue;
            }
            ++changed;
            bool nearGlyph = false;
            for (int dy = -1; dy <= 1 && !nearGlyph; ++dy) {
                for (int dx = -1; dx <= 1 && !nearGlyph; ++dx) {
                    nearGlyph = glyph(x + dx, y + dy);
                }
            }
            if (nearGlyph) {
                ++touching;
                touched |= QRect(x, y, 1, 1);
            }
        }
    }
    if (glyphPixels == 0) {
        return ::testing::AssertionFailure() << "the item shows no text";
    }
    if (changed == 0) {
        return ::testing::AssertionFailure() << "the focus changed nothing";
    }
    if (touching > 0) {
        return ::testing::AssertionFailure()
               << "at " << scale * 100 << " %: " << touching << " of the " << changed
               << " pixels the focus changed lie on or beside the text's " << glyphPixels
               << " pixels, within (" << touched.x() - shown.x() << ", " << touched.y() - shown.y()
               << ") " << touched.width() << " x " << touched.height() << " of the item's "
               << shown.width() << " x " << shown.height();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test_support
