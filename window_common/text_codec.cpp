#include "text_codec.h"

#include <QStringView>

#include "questionnaire/platform/platform.h"

namespace window_common {

QString FromCp932(std::string_view cp932) {
    const std::string utf8 = questionnaire::platform::Cp932ToUtf8(cp932);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToCp932(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return questionnaire::platform::Utf8ToCp932(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString Bounded(const QString& text) {
    if (text.size() <= kMaxShownCharacters) {
        return text;
    }
    qsizetype cut = kMaxShownCharacters;
    if (text.at(cut - 1).isHighSurrogate()) {
        --cut;  // never half a character
    }
    return text.left(cut) + QChar(0x2026);
}

QString ShownText(std::string_view cp932) {
    // A CP932 character is one or two bytes: this many bytes give at least one more character
    // than is shown, so Bounded still sees that there was more.
    constexpr std::size_t kBytesEnough = 2 * static_cast<std::size_t>(kMaxShownCharacters) + 2;
    return Bounded(FromCp932(cp932.substr(0, kBytesEnough)));
}

QString CharactersWithoutCp932Form(const QString& text) {
    QString missing;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length;
        if (character.at(0).unicode() < 0x80 || missing.contains(character)) {
            continue;
        }
        if (ToCp932(character) == "?") {
            missing += character;
        }
    }
    return missing;
}

}  // namespace window_common
