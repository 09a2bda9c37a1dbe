// The characters code page 932 holds under another Unicode form than the one a Mac, an iPad or
// Word writes: the same bytes for either form, on every system (iconv on POSIX, the Windows
// code page calls without best fit under wine).
#include "questionnaire/platform/cp932_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "questionnaire/platform/platform.h"
#include "support/test_support.h"

namespace {

namespace platform = questionnaire::platform;

struct FormCase {
    std::string_view Brought;       // as a text may bring it
    std::string_view CodePageForm;  // as code page 932 reads its bytes
    std::string_view Cp932;
};

// JIS X 0208 and JIS X 0201 against code page 932, byte for byte.
constexpr FormCase kForms[] = {
    {"\u301C", "\uFF5E", "\x81\x60"},  // 〜 ～
    {"\u2016", "\u2225", "\x81\x61"},  // ‖ ∥
    {"\u2212", "\uFF0D", "\x81\x7C"},  // − －
    {"\u00A2", "\uFFE0", "\x81\x91"},  // ¢ ￠
    {"\u00A3", "\uFFE1", "\x81\x92"},  // £ ￡
    {"\u00AC", "\uFFE2", "\x81\xCA"},  // ¬ ￢
    {"\u2014", "\u2015", "\x81\x5C"},  // — ―
    {"\u00A5", "\\", "\x5C"},          // ¥
    {"\u203E", "~", "\x7E"},           // ‾
    // Bytes Windows alone writes for these (0x80, 0xA0, 0xFD to 0xFF) are no character to iconv.
    {"\u0080", "?", "?"},
    {"\uF8F0", "?", "?"},
    {"\uF8F1", "?", "?"},
    {"\uF8F2", "?", "?"},
    {"\uF8F3", "?", "?"},
};

TEST(Cp932Forms, EitherFormGivesTheSameBytesAndReadsBackAsTheCodePagesForm) {
    for (const FormCase& form : kForms) {
        const std::string brought(form.Brought);
        EXPECT_EQ(platform::Utf8ToCp932(brought), form.Cp932) << brought;
        EXPECT_EQ(platform::Utf8ToCp932(std::string(form.CodePageForm)), form.Cp932) << brought;
        EXPECT_EQ(platform::Cp932ToUtf8(form.Cp932), form.CodePageForm) << brought;
    }
}

TEST(Cp932Forms, TheCoresTableIsTheWholeTable) {
    ASSERT_EQ(platform::kOtherCp932Forms.size(), std::size(kForms));
    for (const FormCase& form : kForms) {
        EXPECT_TRUE(std::any_of(
            platform::kOtherCp932Forms.begin(), platform::kOtherCp932Forms.end(),
            [&](const platform::OtherCp932Form& row) {
                return row.Other == form.Brought && row.CodePageForm == form.CodePageForm;
            }))
            << form.Brought;
    }
}

TEST(Cp932Forms, InsideATextOnlyTheseCharactersChange) {
    using test_support::Sjis;
    // 「1〜3時間」 as a Mac writes it, beside characters of no such form and one of none at all.
    EXPECT_EQ(platform::Utf8ToCp932("1\u301C3時間 \u22125\u2103 \u00A5100 \u00E9"),
              "1\x81\x60"
              "3" +
                  Sjis("時間") +
                  " \x81\x7C"
                  "5" +
                  Sjis("℃") +
                  " \x5C"
                  "100 ?");
    // A character whose UTF-8 starts as one of theirs does ("\u2015" is 0xE2 0x80 0x95, as
    // "\u2014" is 0xE2 0x80 0x94), and a cut-off one stays what it was.
    EXPECT_EQ(platform::WithCp932Forms("\u2015\u2013\xE2\x80"), "\u2015\u2013\xE2\x80");
    EXPECT_EQ(platform::WithCp932Forms(""), "");
    EXPECT_EQ(platform::WithCp932Forms("a\u301C\u301Cb"), "a\uFF5E\uFF5Eb");
}

TEST(Cp932Forms, AComputerNameInAnotherFormIsNoExactName) {
    // "PC〜1" has CP932 bytes, but they read back as "PC～1": another name, so it takes a tag.
    const platform::SystemComputerName name = platform::ComputerNameFromSystemName("PC\u301C1");
    EXPECT_EQ(name.Cp932,
              "PC\x81\x60"
              "1");
    EXPECT_FALSE(name.Exact);
    EXPECT_TRUE(platform::ComputerNameFromSystemName("PC\uFF5E1").Exact);
}

}  // namespace
