// Texts are CP932 bytes in the core; only the windows see them as Unicode.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace window_common {

QString FromCp932(std::string_view cp932);
std::string ToCp932(const QString& text);

}  // namespace window_common
