// Characters that code page 932 holds under another Unicode form than the one a text may bring.
// Code page 932 reads 0x8160 as U+FF5E (FULLWIDTH TILDE), where JIS and the texts of a Mac, an
// iPad or Word have U+301C (WAVE DASH), and likewise for a few more. iconv takes either form,
// Windows (without best fit) only its own: each text is given code page 932's own forms first,
// so that the same characters give the same bytes on every system.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace questionnaire::platform {

struct OtherCp932Form {
    std::string_view Other;  // UTF-8 of the form a text may bring
    // UTF-8 of the form code page 932 reads its bytes as; "?" where only Windows has bytes.
    std::string_view CodePageForm;
};

// Every such character: what JIS X 0208 and JIS X 0201 map differently from code page 932, and
// the few that only Windows writes, as bytes that are no character of code page 932 anywhere
// else (iconv's included).
inline constexpr std::array kOtherCp932Forms = {
    OtherCp932Form{"\u301C", "\uFF5E"},  // 〜 WAVE DASH: 0x8160
    OtherCp932Form{"\u2016", "\u2225"},  // ‖ DOUBLE VERTICAL LINE: 0x8161
    OtherCp932Form{"\u2212", "\uFF0D"},  // − MINUS SIGN: 0x817C
    OtherCp932Form{"\u00A2", "\uFFE0"},  // ¢ CENT SIGN: 0x8191
    OtherCp932Form{"\u00A3", "\uFFE1"},  // £ POUND SIGN: 0x8192
    OtherCp932Form{"\u00AC", "\uFFE2"},  // ¬ NOT SIGN: 0x81CA
    OtherCp932Form{"\u2014", "\u2015"},  // — EM DASH: 0x815C
    // JIS X 0201's single-byte yen sign and overline: a Mac's ¥ key types U+00A5, and Japanese
    // fonts show 0x5C as ¥.
    OtherCp932Form{"\u00A5", "\\"},  // ¥ YEN SIGN: 0x5C
    OtherCp932Form{"\u203E", "~"},   // ‾ OVERLINE: 0x7E
    // Windows alone writes U+0080 as 0x80 and U+F8F0 to U+F8F3 as 0xA0, 0xFD, 0xFE and 0xFF.
    OtherCp932Form{"\u0080", "?"},
    OtherCp932Form{"\uF8F0", "?"},
    OtherCp932Form{"\uF8F1", "?"},
    OtherCp932Form{"\uF8F2", "?"},
    OtherCp932Form{"\uF8F3", "?"},
};

// The UTF-8 text with each character of kOtherCp932Forms in code page 932's own form.
std::string WithCp932Forms(std::string_view utf8);

}  // namespace questionnaire::platform
