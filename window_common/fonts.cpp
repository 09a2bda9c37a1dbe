#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace window_common {

namespace {

// The first requested face that this system has, alone. Asking Qt only for a face that exists
// spares it a fallback search for every font of the windows; asking for one face, not a list,
// lets it look for fallback faces only when a character is missing from that face, instead of
// asking fontconfig for every size and script as each font is first used.
QStringList InstalledFamily(const QStringList& requested) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : requested) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            return {family};
        }
    }
    return requested;
}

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
    static const QStringList families = InstalledFamily({
        QStringLiteral("ＭＳ Ｐゴシック"),
        QStringLiteral("MS PGothic"),
        QStringLiteral("IPAPGothic"),
        QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("IPAGothic"),
    });
    return MakeFont(families, pixelHeight, bold, false);
}

QFont FixedGothic(int pixelHeight, bool bold) {
    static const QStringList families = InstalledFamily({
        QStringLiteral("ＭＳ ゴシック"),
        QStringLiteral("MS Gothic"),
        QStringLiteral("IPAGothic"),
        QStringLiteral("Noto Sans Mono CJK JP"),
        QStringLiteral("IPAPGothic"),
    });
    return MakeFont(families, pixelHeight, bold, true);
}

}  // namespace window_common
