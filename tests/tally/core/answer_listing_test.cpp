#include "tally/core/answer_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "questionnaire/platform/platform.h"
#include "questionnaire/platform/temporary_files.h"
#include "recording_display.h"
#include "support/child_process.h"
#include "support/test_support.h"
#include "tally/core/result_file.h"
#include "tally/core/tally_run.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
namespace platform = questionnaire::platform;

// What a writer killed part-way leaves beside PC02.ans; never an answer file.
std::string LeftoverName() {
    return platform::TemporaryFileName("PC02.ans", {platform::ThisComputerTag(), 999999999}, 1);
}

// A folder holding answer files among everything that must never be taken for one.
class AnswerListing : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"PC11.ans", "pc10.ans", "PC02.ans", "b.ANS", "a.Ans", "ro.ans",
                                 "x.ans.bak", "x.answer", "x.tmp", "ans", "data.txt"}) {
            test_support::WriteBytes(name, "x");
        }
        test_support::WriteBytes(test_support::FilePath(tally::ResultFileName()), "x");
        test_support::MakeReadOnly("ro.ans");
        test_support::WriteBytes(LeftoverName(), "x");
        // The answer file of a computer without a name.
        test_support::WriteBytes(".ans", "x");
        fs::create_directory("dir.ans");
        test_support::WriteBytes("dir.ans/inner.ans", "x");
#ifndef _WIN32
        // Hidden by its leading dot; and two names that differ only in case.
        test_support::WriteBytes(".hidden.ans", "x");
        test_support::WriteBytes("AB.ans", "x");
        test_support::WriteBytes("ab.ans", "x");
        // A pupil's link to a file only the teacher may read.
        test_support::WriteBytes("../secret.txt", "x");
        fs::create_symlink("../secret.txt", "link.ans");
#endif
    }

    static std::vector<std::string> FolderNames() {
        std::vector<std::string> names;
        for (auto& entry : questionnaire::platform::ListWorkingFolder()) {
            names.push_back(entry.Name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    test_support::TemporaryWorkingFolder folder_;
};

TEST_F(AnswerListing, ListsPlainAnswerFilesSortedWithCaseIgnored) {
#ifndef _WIN32
    const std::vector<std::string> expected = {
        ".ans", "a.Ans", "AB.ans", "ab.ans", "b.ANS", "PC02.ans", "pc10.ans", "PC11.ans", "ro.ans"};
#else
    const std::vector<std::string> expected = {".ans",     "a.Ans",    "b.ANS", "PC02.ans",
                                               "pc10.ans", "PC11.ans", "ro.ans"};
#endif
    EXPECT_EQ(tally::ListAnswerFiles(), expected);
}

TEST_F(AnswerListing, DeletionTakesOnlyWritableAnswerFiles) {
    std::vector<std::string> kept = {"ans",    "data.txt",     "dir.ans",
                                     "ro.ans", "x.ans.bak",    "x.answer",
                                     "x.tmp",  LeftoverName(), tally::ResultFileName()};
#ifndef _WIN32
    kept.push_back(".hidden.ans");
    kept.push_back("link.ans");
#endif
    std::sort(kept.begin(), kept.end());

    tally::DeleteAnswerFiles();

    EXPECT_EQ(FolderNames(), kept);
    EXPECT_TRUE(fs::exists("dir.ans/inner.ans"));
    EXPECT_EQ(tally::ListAnswerFiles(), std::vector<std::string>{"ro.ans"});
#ifndef _WIN32
    EXPECT_EQ(test_support::ReadBytes("../secret.txt"), "x");
#endif
}

TEST(AnswerDeletion, AnAnswerWrittenAfterTheListingSurvives) {
    test_support::TemporaryWorkingFolder folder;
    for (const char* name : {"PC01.ans", "PC02.ans", "PC03.ans"}) {
        platform::ReplaceFileAtomically(name, "first");
    }
    const std::vector<tally::ListedAnswerFile> listed = tally::ListAnswerFilesForDeletion();
    std::vector<std::string> listedNames;
    for (const tally::ListedAnswerFile& file : listed) {
        listedNames.push_back(file.Name);
    }
    ASSERT_EQ(listedNames, (std::vector<std::string>{"PC01.ans", "PC02.ans", "PC03.ans"}));
    // A pupil sends again between the listing and the deletion.
    platform::ReplaceFileAtomically("PC02.ans", "second");

    tally::DeleteListedAnswerFiles(listed);

    EXPECT_EQ(tally::ListAnswerFiles(), std::vector<std::string>{"PC02.ans"});
    EXPECT_EQ(test_support::ReadBytes("PC02.ans"), "second");
    // Nothing is left under another name.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST(AnswerFileRule, OnlyPlainNotHiddenAnswerNamesCount) {
    using Entry = platform::FolderEntry;
    EXPECT_TRUE(tally::IsAnswerFile(Entry{".ans", true, true}));
    EXPECT_TRUE(tally::IsAnswerFile(Entry{"PC.ANS", true, false}));
    EXPECT_FALSE(tally::IsAnswerFile(Entry{".x.ans", true, true}));
    EXPECT_FALSE(tally::IsAnswerFile(Entry{".ans", false, false}));
    EXPECT_FALSE(tally::IsAnswerFile(Entry{"ans", true, false}));
    EXPECT_FALSE(tally::IsAnswerFile(Entry{LeftoverName(), true, true}));
    EXPECT_FALSE(
        tally::IsAnswerFile(Entry{platform::TemporaryFileName(".ans", {1, 2}, 3), true, false}));
}

#ifndef _WIN32
TEST(AnswerListingRace, AFifoSwappedInAfterTheListingIsSkippedWithoutHanging) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes("PC01.ans", "PC01\r\n\r\n[END]\r\n");
    test_support::WriteBytes("PC02.ans", "PC02\r\n\r\n[END]\r\n");
    // The tally runs in a child: a blocking open of the FIFO would wait for ever.
    const auto exitCode = test_support::ExitCodeOfChild([] {
        tally_test::RecordingDisplay display;
        display.OnCountShown = [] {
            fs::remove("PC02.ans");
            ::mkfifo("PC02.ans", 0666);
        };
        tally::TallyTables tables;
        const std::size_t count = tally::RunTally(tables, display);
        const bool countShown = display.Calls.back() == "count 1";
        return count == 1 && tables.AnswerTable.size() == 1 && tables.AnswerTable[0][1] == "PC01" &&
                       countShown
                   ? 0
                   : 1;
    });
    EXPECT_EQ(exitCode, 0) << (exitCode.has_value() ? "" : "the tally hung");
}
#endif

}  // namespace
