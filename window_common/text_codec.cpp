#include "text_codec.h"

#include "questionnaire/platform/platform.h"

namespace window_common {

QString FromCp932(std::string_view cp932) {
    const std::string utf8 = questionnaire::platform::Cp932ToUtf8(cp932);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToCp932(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return questionnaire::platform::Utf8ToCp932(std::string_view(utf8.constData(), utf8.size()));
}

}  // namespace window_common
