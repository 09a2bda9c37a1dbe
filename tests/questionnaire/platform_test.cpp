#include "questionnaire/platform/platform.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>

#include "questionnaire/errors.h"
#include "questionnaire/platform/temporary_files.h"
#include "support/test_support.h"

namespace {

namespace platform = questionnaire::platform;
using test_support::Sjis;

#ifndef _WIN32
TEST(Platform, ErrnoMapsToTheWindowsCodeOfTheSameMeaning) {
    const std::pair<int, int> cases[] = {
        {ENOENT, 2},   {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4},
        {EACCES, 5},   {EPERM, 5},    {EROFS, 5},        {EBUSY, 32}, {ETXTBSY, 32},
        {ENOSPC, 112}, {EDQUOT, 112}, {EIO, EIO},
    };
    for (const auto& [errnoValue, code] : cases) {
        EXPECT_EQ(platform::WindowsCodeFromErrno(errnoValue), code) << errnoValue;
    }
}
#endif

TEST(Platform, Cp932RoundTripAndUnconvertibleCharacters) {
    const std::string utf8 = "校内アンケート　ｱｲｳ①";
    const std::string cp932 = platform::Utf8ToCp932(utf8);
    EXPECT_EQ(cp932.size(), 2 * 8 + 3 + 2u);
    EXPECT_EQ(platform::Cp932ToUtf8(cp932), utf8);
    // Characters code page 932 cannot hold become "?", and the rest of the text survives.
    EXPECT_EQ(platform::Utf8ToCp932("a\xF0\x9F\x98\x80"
                                    "b"),
              "a?b");
    // Not a look-alike either: Windows would write "e" for "é" and "A" for "Å" if it may.
    EXPECT_EQ(platform::Utf8ToCp932("\u00e9\u00c5\u0153"), "???");
    // Bytes that are no CP932 character are shown as the system decodes them, never dropped
    // with the rest of the text.
    for (const std::string_view invalid : {"a\x80"
                                           "b",
                                           "a\x82"}) {
        const std::string decoded = platform::Cp932ToUtf8(invalid);
        EXPECT_GT(decoded.size(), invalid.size() - 1) << invalid;
        EXPECT_EQ(decoded.substr(0, 1), "a");
    }
#ifndef _WIN32
    EXPECT_EQ(platform::Cp932ToUtf8("a\x80"
                                    "b"),
              "a?b");
#endif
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

TEST(Platform, TemporaryFileNamesNameTheirTargetAndWriter) {
    const std::string name = platform::TemporaryFileName("PC-07.ans", 4321, 0xabcdef);
    EXPECT_EQ(name, ".PC-07.ans.4321-0000000000abcdef.tmp");
    EXPECT_EQ(platform::TemporaryFileOwner(name, "PC-07.ans"), 4321u);
    for (const char* other :
         {"PC-07.ans", ".PC-07.ans.4321-0000000000abcdef.tm",
          ".PC-07.ans.x.4321-0000000000abcdef.tmp", ".PC-07.ans.4321-0000000000ABCDEF.tmp",
          ".PC-07.ans.-0000000000abcdef.tmp"}) {
        EXPECT_EQ(platform::TemporaryFileOwner(other, "PC-07.ans"), std::nullopt) << other;
    }
    EXPECT_EQ(platform::TemporaryFileOwner(name, "PC-0"), std::nullopt);
}

#ifndef _WIN32
TEST(Platform, WriterKilledPartWayLeavesTheOldFileAndItsLeftoverGoesNextTime) {
    test_support::TemporaryWorkingFolder folder;
    platform::ReplaceFileAtomically("PC-07.ans", "old");

    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Large enough that the parent finds it still writing.
        const std::string huge(512u << 20, 'x');
        platform::ReplaceFileAtomically("PC-07.ans", huge);
        ::_exit(0);
    }
    const auto leftovers = [] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            if (platform::TemporaryFileOwner(entry.path().filename().string(), "PC-07.ans")) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    };
    for (int wait = 0; wait < 2000 && leftovers().empty(); ++wait) {
        ::usleep(1000);
    }
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it could be killed";

    EXPECT_EQ(platform::ReadWholeFile("PC-07.ans"), "old");
    EXPECT_EQ(leftovers().size(), 1u);
    platform::ReplaceFileAtomically("PC-07.ans", "new");
    EXPECT_EQ(platform::ReadWholeFile("PC-07.ans"), "new");
    EXPECT_TRUE(leftovers().empty());
}
#endif

TEST(Platform, LeftoverOfAWriterThatIsGoneIsRemovedByTheNextWrite) {
    test_support::TemporaryWorkingFolder folder;
    // No process has this id, on either system.
    const std::string leftover = platform::TemporaryFileName("PC-07.ans", 999999999, 1);
    const std::string otherTarget = platform::TemporaryFileName("PC-08.ans", 999999999, 1);
    test_support::WriteBytes(leftover, "half");
    test_support::WriteBytes(otherTarget, "half");

    platform::ReplaceFileAtomically("PC-07.ans", "new");

    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(otherTarget));
    EXPECT_EQ(platform::ReadWholeFile("PC-07.ans"), "new");
}

TEST(Platform, ListsTheWorkingFolder) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes("b.ans", "");
    test_support::WriteBytes(".hidden.ans", "");
#ifdef _WIN32
    ::SetFileAttributesA(".hidden.ans", FILE_ATTRIBUTE_HIDDEN);
#endif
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

TEST(Platform, FileNamesFromTexts) {
#ifdef _WIN32
    // The programs use the ANSI calls: names stay in the system's code page.
    EXPECT_EQ(platform::FileNameFromText(Sjis("集計結果.csv")), Sjis("集計結果.csv"));
#else
    EXPECT_EQ(platform::FileNameFromText(Sjis("集計結果.csv")), "集計結果.csv");
#endif
}

}  // namespace

#ifdef _WIN32
namespace {

HANDLE OpenForReading(const char* name, DWORD share) {
    return ::CreateFileA(name, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
}

int ReplaceFailureCode(const std::string& name, std::string_view bytes) {
    try {
        platform::ReplaceFileAtomically(name, bytes);
    } catch (const questionnaire::IoError& error) {
        return error.SystemCode();
    }
    return 0;
}

TEST(WindowsPlatform, ReplaceWaitsOutAShortReadByTheTally) {
    test_support::TemporaryWorkingFolder folder;
    platform::ReplaceFileAtomically("PC-01.ans", "old");
    // Readers open with read and delete sharing, as ReadWholeFile does; the tally holds a
    // file only for the moment it reads it, and the replace retries meanwhile.
    const HANDLE reader = OpenForReading("PC-01.ans", FILE_SHARE_READ | FILE_SHARE_DELETE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    std::thread closeSoon([reader] {
        ::Sleep(300);
        ::CloseHandle(reader);
    });
    const int code = ReplaceFailureCode("PC-01.ans", "new");
    closeSoon.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(platform::ReadWholeFile("PC-01.ans"), "new");
}

TEST(WindowsPlatform, FileHeldWithoutSharingGivesTheSystemsCode) {
    test_support::TemporaryWorkingFolder folder;
    platform::ReplaceFileAtomically("result.csv", "old");
    // A spreadsheet holding the file open without delete sharing blocks the replace.
    const HANDLE holder = OpenForReading("result.csv", FILE_SHARE_READ);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const int code = ReplaceFailureCode("result.csv", "new");
    ::CloseHandle(holder);
    EXPECT_TRUE(code == 5 || code == 32) << code;
    EXPECT_EQ(platform::ReadWholeFile("result.csv"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(WindowsPlatform, SystemCodesOfRealFailures) {
    test_support::TemporaryWorkingFolder folder;
    try {
        platform::ReadWholeFile("missing.ans");
        FAIL() << "no error";
    } catch (const questionnaire::IoError& error) {
        EXPECT_EQ(error.SystemCode(), 2);
    }
    platform::ReplaceFileAtomically("held.ans", "x");
    const HANDLE exclusive = ::CreateFileA("held.ans", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    try {
        platform::ReadWholeFile("held.ans");
        ADD_FAILURE() << "no error";
    } catch (const questionnaire::IoError& error) {
        EXPECT_EQ(error.SystemCode(), 32);
    }
    ::CloseHandle(exclusive);
}

}  // namespace
#endif
