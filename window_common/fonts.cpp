#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace window_common {

namespace {

// The requested faces that this system has, in the order asked for. Asking Qt only for
// faces that exist spares it a fallback search for every font of the windows.
QStringList InstalledFamilies(const QStringList& requested) {
    const QStringList installed = QFontDatabase::families();
    QStringList available;
    for (const QString& family : requested) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            available.append(family);
        }
    }
    return available.isEmpty() ? requested : available;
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
    static const QStringList families = InstalledFamilies({
        QStringLiteral("ＭＳ Ｐゴシック"),
        QStringLiteral("MS PGothic"),
        QStringLiteral("IPAPGothic"),
        QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("IPAGothic"),
    });
    return MakeFont(families, pixelHeight, bold, false);
}

QFont FixedGothic(int pixelHeight, bool bold) {
    static const QStringList families = InstalledFamilies({
        QStringLiteral("ＭＳ ゴシック"),
        QStringLiteral("MS Gothic"),
        QStringLiteral("IPAGothic"),
        QStringLiteral("Noto Sans Mono CJK JP"),
        QStringLiteral("IPAPGothic"),
    });
    return MakeFont(families, pixelHeight, bold, true);
}

}  // namespace window_common
