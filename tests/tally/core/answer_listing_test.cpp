#include "tally/core/answer_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "questionnaire/platform/platform.h"
#include "support/test_support.h"
#include "tally/core/result_file.h"

namespace {

namespace fs = std::filesystem;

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
        fs::create_directory("dir.ans");
        test_support::WriteBytes("dir.ans/inner.ans", "x");
#ifndef _WIN32
        // Hidden by its leading dot; and two names that differ only in case.
        test_support::WriteBytes(".hidden.ans", "x");
        test_support::WriteBytes("AB.ans", "x");
        test_support::WriteBytes("ab.ans", "x");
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
    const std::vector<std::string> expected = {"a.Ans",    "AB.ans",   "ab.ans",   "b.ANS",
                                               "PC02.ans", "pc10.ans", "PC11.ans", "ro.ans"};
#else
    const std::vector<std::string> expected = {"a.Ans",    "b.ANS",    "PC02.ans",
                                               "pc10.ans", "PC11.ans", "ro.ans"};
#endif
    EXPECT_EQ(tally::ListAnswerFiles(), expected);
}

TEST_F(AnswerListing, DeletionTakesOnlyWritableAnswerFiles) {
    std::vector<std::string> kept = {"ans",       "data.txt", "dir.ans", "ro.ans",
                                     "x.ans.bak", "x.answer", "x.tmp",   tally::ResultFileName()};
#ifndef _WIN32
    kept.push_back(".hidden.ans");
#endif
    std::sort(kept.begin(), kept.end());

    tally::DeleteAnswerFiles();

    EXPECT_EQ(FolderNames(), kept);
    EXPECT_TRUE(fs::exists("dir.ans/inner.ans"));
    EXPECT_EQ(tally::ListAnswerFiles(), std::vector<std::string>{"ro.ans"});
}

}  // namespace
