#include "fonts.h"

#include <QStringList>

namespace window_common {

namespace {

QFont MakeFont(const QStringList& families, int pixelHeight, bool bold, bool fixedPitch) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setFixedPitch(fixedPitch);
    font.setStyleHint(fixedPitch ? QFont::Monospace : QFont::SansSerif);
    return font;
}

}  // namespace

QFont ProportionalGothic(int pixelHeight, bool bold) {
    static const QStringList families = {
        QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
        QStringLiteral("IPAPGothic"),      QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("IPAGothic"),
    };
    return MakeFont(families, pixelHeight, bold, false);
}

QFont FixedGothic(int pixelHeight, bool bold) {
    static const QStringList families = {
        QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
        QStringLiteral("IPAGothic"),     QStringLiteral("Noto Sans Mono CJK JP"),
        QStringLiteral("IPAPGothic"),
    };
    return MakeFont(families, pixelHeight, bold, true);
}

}  // namespace window_common
