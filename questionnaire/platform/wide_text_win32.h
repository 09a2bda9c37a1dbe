// Texts to and from the wide (UTF-16) form of the Windows calls, internal to the Windows side of
// the platform layer (cp932_conversion_win32.cpp). A character the target cannot hold becomes
// "?", one for a character outside the Basic Multilingual Plane.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace questionnaire::platform::system_calls {

std::wstring WideFromCp932(std::string_view cp932);
std::string Cp932FromWide(std::wstring_view wide);
std::string Utf8FromWide(std::wstring_view wide);

// The CP932 form of a wide text, a name that opens the same file again: nothing when a character
// has none or its bytes read back as another character; never a look-alike.
std::optional<std::string> ExactCp932FromWide(std::wstring_view wide);

}  // namespace questionnaire::platform::system_calls
