// Code page 932 conversion on Windows, through the system's code page calls: code page 932
// whatever the system's own ANSI code page is.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "system_calls.h"
#include "wide_text_win32.h"

namespace questionnaire::platform::system_calls {

namespace {

constexpr UINT kCodePage932 = 932;

std::wstring ToWide(std::string_view text, UINT codePage) {
    if (text.empty()) {
        return {};
    }
    const int length =
        ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

// A character outside the Basic Multilingual Plane is one character: it becomes one "?"
// in code page 932, not one for each half of its surrogate pair.
std::wstring JoinSurrogatePairs(std::wstring_view wide) {
    std::wstring joined;
    joined.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const bool pair = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() &&
                          wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
        joined += pair ? L'?' : wide[i];
        i += pair ? 1 : 0;
    }
    return joined;
}

std::string FromWide(std::wstring_view wideText, UINT codePage) {
    const std::wstring wide =
        codePage == CP_UTF8 ? std::wstring(wideText) : JoinSurrogatePairs(wideText);
    if (wide.empty()) {
        return {};
    }
    const bool utf8 = codePage == CP_UTF8;
    const char* defaultChar = utf8 ? nullptr : "?";
    // Without this flag Windows writes a look-alike ("e" for "é") where code page 932 has no
    // such character; the texts must show "?" there, as on every system.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length =
        ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr,
                              0, defaultChar, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), text.data(),
                          length, defaultChar, nullptr);
    return text;
}

}  // namespace

std::wstring WideFromCp932(std::string_view cp932) {
    return ToWide(cp932, kCodePage932);
}

std::string Cp932FromWide(std::wstring_view wide) {
    return FromWide(wide, kCodePage932);
}

std::string Utf8FromWide(std::wstring_view wide) {
    return FromWide(wide, CP_UTF8);
}

std::optional<std::string> ExactCp932FromWide(std::wstring_view wide) {
    if (wide.empty()) {
        return std::string();
    }
    // Without WC_NO_BEST_FIT_CHARS "PC-\u00e9.ans" would come out as "PC-e.ans", another
    // computer's file; and a character whose bytes read back as another (U+301C, read as
    // U+FF5E) would name another file as well: only a name that reads back as itself is exact.
    BOOL lossy = FALSE;
    const int length =
        ::WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.data(),
                              static_cast<int>(wide.size()), nullptr, 0, nullptr, &lossy);
    if (lossy || length <= 0) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.data(),
                          static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
    if (WideFromCp932(text) != wide) {
        return std::nullopt;
    }
    return text;
}

std::string Cp932ToUtf8(std::string_view cp932) {
    return Utf8FromWide(WideFromCp932(cp932));
}

std::string Utf8ToCp932(std::string_view utf8) {
    return Cp932FromWide(ToWide(utf8, CP_UTF8));
}

}  // namespace questionnaire::platform::system_calls
