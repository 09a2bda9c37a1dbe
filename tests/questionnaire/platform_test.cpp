#include "questionnaire/platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "questionnaire/errors.h"
#include "support/test_support.h"

namespace {

namespace platform = questionnaire::platform;
using test_support::Sjis;

TEST(Platform, ErrnoMapsToTheWindowsCodeOfTheSameMeaning) {
    const std::pair<int, int> cases[] = {
        {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4},    {ENFILE, 4},
        {EACCES, 5},  {EPERM, 5},   {EROFS, 5},        {EBUSY, 32},    {ETXTBSY, 32},
        {ENOSPC, 112}, {EDQUOT, 112}, {EIO, EIO},
    };
    for (const auto& [errnoValue, code] : cases) {
        EXPECT_EQ(platform::WindowsCodeFromErrno(errnoValue), code) << errnoValue;
    }
}

TEST(Platform, Cp932RoundTripAndUnconvertibleCharacters) {
    const std::string utf8 = "校内アンケート　ｱｲｳ①";
    const std::string cp932 = platform::Utf8ToCp932(utf8);
    EXPECT_EQ(cp932.size(), 2 * 8 + 3 + 2u);
    EXPECT_EQ(platform::Cp932ToUtf8(cp932), utf8);
    // Characters code page 932 cannot hold become "?", and the rest of the text survives.
    EXPECT_EQ(platform::Utf8ToCp932("a\xF0\x9F\x98\x80" "b"), "a?b");
    EXPECT_EQ(platform::Cp932ToUtf8("a\x80" "b"), "a?b");
    EXPECT_EQ(platform::Cp932ToUtf8("a\x82"), "a?");
}

TEST(Platform, ComputerNameIsShortAndNeverHoldsADot) {
    const std::string name = platform::ComputerName();
    EXPECT_LE(name.size(), 15u);
    EXPECT_EQ(name.find('.'), std::string::npos);
}

TEST(Platform, ReplaceIsAtomicAndReadOnlyFilesAreKept) {
    test_support::TemporaryWorkingFolder folder;
    platform::ReplaceFileAtomically("a.txt", "first");
    platform::ReplaceFileAtomically("a.txt", "second");
    EXPECT_EQ(platform::ReadWholeFile("a.txt"), "second");

    test_support::MakeReadOnly("a.txt");
    EXPECT_TRUE(platform::IsReadOnlyFile("a.txt"));
    EXPECT_THROW(platform::ReplaceFileAtomically("a.txt", "third"), questionnaire::IoError);
    EXPECT_FALSE(platform::DeleteWritableFile("a.txt"));
    EXPECT_EQ(platform::ReadWholeFile("a.txt"), "second");
}

TEST(Platform, ListsTheWorkingFolder) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes("b.ans", "");
    test_support::WriteBytes(".hidden.ans", "");
    std::filesystem::create_directory("dir.ans");
    auto entries = platform::ListWorkingFolder();
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.Name < b.Name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Name, ".hidden.ans");
    EXPECT_TRUE(entries[0].IsHiddenOrSystem);
    EXPECT_EQ(entries[1].Name, "b.ans");
    EXPECT_TRUE(entries[1].IsPlainFile);
    EXPECT_FALSE(entries[1].IsHiddenOrSystem);
    EXPECT_FALSE(entries[2].IsPlainFile);
}

TEST(Platform, ResultFileNameIsUtf8OnThisSystem) {
    EXPECT_EQ(platform::FileNameFromText(Sjis("集計結果.csv")), "集計結果.csv");
}

}  // namespace
