#include "tally/core/tally_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "questionnaire/definition.h"
#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "recording_display.h"
#include "support/csv_reader.h"
#include "support/test_support.h"
#include "tally/core/no_display.h"
#include "tally/core/result_file.h"

namespace {

namespace fs = std::filesystem;
using tally_test::RecordingDisplay;
using tally_test::RunStart;
using test_support::FailsWithSystemCode;
using test_support::Sjis;
using test_support::SjisLines;

void WriteAnswerFile(const std::string& name, const std::vector<std::string>& utf8Lines) {
    test_support::WriteBytes(name, SjisLines(utf8Lines));
}

std::string ResultFile() {
    return questionnaire::platform::ReadWholeFile(tally::ResultFileName());
}

std::vector<std::string> Concat(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The questionnaire of three questions the result file's columns are made from.
tally::TallyTables SeasonTables() {
    tally::TallyTables tables;
    tally::FillFromDefinition(tables, questionnaire::ParseQuestionnaireDefinition(SjisLines({
                                          "季節のアンケート",
                                          "答えてください",
                                          "名前",
                                          "[R]好きな季節は？",
                                          "春",
                                          "夏",
                                          "秋",
                                          "[C]使う道具は？",
                                          "鉛筆",
                                          "消しゴム",
                                          "[T]感想",
                                      })));
    return tables;
}

const std::string kHeadingRows = SjisLines({
    "質問,,好きな季節は？,,,使う道具は？,,感想,",
    "コンピュータ名,氏名等,春,夏,秋,鉛筆,消しゴム,,",
});

void WriteWorkedExampleFiles() {
    // Written out of order: the listing, not the folder, decides the order.
    WriteAnswerFile("PC02.ans", {"PC02", "2番", "[Q1R]", "1", "0", "0", "[Q2C]", "0", "1", "[Q3T]",
                                 "また、やりたい", "[END]"});
    WriteAnswerFile("PC01.ans", {"PC01", "1番", "[Q1R]", "0", "1", "0", "[Q2C]", "1", "1", "[Q3T]",
                                 "楽しかった", "[END]"});
}

const std::vector<std::string> kWorkedExampleCalls =
    Concat(RunStart(), {
                           "count 2",
                           RecordingDisplay::Refresh(1, {0, 1, 0, 0, 0}),
                           RecordingDisplay::Refresh(2, {1, 1, 0, 0, 0}),
                           RecordingDisplay::FreeText(3, "楽しかった"),
                           RecordingDisplay::Refresh(1, {1, 1, 0, 0, 0}),
                           RecordingDisplay::Refresh(2, {1, 2, 0, 0, 0}),
                           RecordingDisplay::FreeText(3, "また、やりたい"),
                       });

TEST(TallyRun, WorkedExample) {
    test_support::TemporaryWorkingFolder folder;
    WriteWorkedExampleFiles();
    tally::TallyTables tables = SeasonTables();
    RecordingDisplay display;

    EXPECT_EQ(tally::RunTally(tables, display), 2u);

    EXPECT_EQ(display.Calls, kWorkedExampleCalls);
    EXPECT_EQ(ResultFile(), kHeadingRows + SjisLines({
                                               "PC01,1番,0,1,0,1,1,楽しかった,",
                                               "PC02,2番,1,0,0,0,1,また、やりたい,",
                                           }));
}

TEST(TallyRun, EmptyFolderCountsNobodyAndWritesTheHeadings) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes("data.txt", "x");
    tally::TallyTables tables = SeasonTables();
    RecordingDisplay display;

    EXPECT_EQ(tally::RunTally(tables, display), 0u);

    EXPECT_EQ(display.Calls, Concat(RunStart(), {"count 0"}));
    EXPECT_EQ(ResultFile(), kHeadingRows);
}

TEST(TallyRun, EveryRunStartsFromNothing) {
    test_support::TemporaryWorkingFolder folder;
    WriteWorkedExampleFiles();
    tally::TallyTables tables = SeasonTables();
    RecordingDisplay first;
    tally::RunTally(tables, first);
    const std::string firstResult = ResultFile();

    // Unchanged folder: the same calls and the same file, nothing carried over.
    RecordingDisplay again;
    tally::RunTally(tables, again);
    EXPECT_EQ(again.Calls, kWorkedExampleCalls);
    EXPECT_EQ(ResultFile(), firstResult);

    // PC01 now answers nothing: its row is empty past the names, and question 1's bars go
    // back to zero before PC02 is counted.
    WriteAnswerFile("PC01.ans", {"PC01", "", "[END]"});
    RecordingDisplay fewer;
    tally::RunTally(tables, fewer);
    EXPECT_EQ(fewer.Calls, Concat(RunStart(), {
                                                  "count 2",
                                                  RecordingDisplay::Refresh(1, {1, 0, 0, 0, 0}),
                                                  RecordingDisplay::Refresh(2, {0, 1, 0, 0, 0}),
                                                  RecordingDisplay::FreeText(3, "また、やりたい"),
                                              }));
    EXPECT_EQ(ResultFile(), kHeadingRows + SjisLines({
                                               "PC01,,,,,,,,",
                                               "PC02,2番,1,0,0,0,1,また、やりたい,",
                                           }));

    // Once all answer files are gone, no row and no bar of before remains.
    fs::remove("PC01.ans");
    fs::remove("PC02.ans");
    RecordingDisplay none;
    EXPECT_EQ(tally::RunTally(tables, none), 0u);
    EXPECT_EQ(none.Calls, Concat(RunStart(), {"count 0"}));
    EXPECT_TRUE(tables.AnswerTable.empty());
    EXPECT_EQ(ResultFile(), kHeadingRows);
}

TEST(TallyRun, EveryAnswerFileIsKept) {
    test_support::TemporaryWorkingFolder folder;
    constexpr int kFiles = 150;
    for (int i = 1; i <= kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "PC%03d", i);
        test_support::WriteBytes(std::string(name) + ".ans",
                                 std::string(name) + "\r\n\r\n[Q1R]\r\n1\r\n");
    }
    tally::TallyTables tables = SeasonTables();
    RecordingDisplay display;

    EXPECT_EQ(tally::RunTally(tables, display), static_cast<std::size_t>(kFiles));

    EXPECT_EQ(display.Calls.back(), RecordingDisplay::Refresh(1, {kFiles, 0, 0, 0, 0}));
    const std::string result = ResultFile();
    EXPECT_EQ(std::count(result.begin(), result.end(), '\n'), kFiles + 2);
    EXPECT_TRUE(result.ends_with("\r\nPC150,,1,,,,,,\r\n")) << result.substr(result.size() - 40);
}

TEST(TallyRun, ANonIntegerEndsTheRunAndKeepsTheOldResultFile) {
    test_support::TemporaryWorkingFolder folder;
    WriteWorkedExampleFiles();
    tally::TallyTables tables = SeasonTables();
    RecordingDisplay first;
    tally::RunTally(tables, first);
    const std::string firstResult = ResultFile();

    // Read between PC01 and PC02; question 1 is counted, question 2 fails on its second value.
    WriteAnswerFile("pc01b.ans", {"PC01B", "", "[Q1R]", "1", "0", "0", "[Q2C]", "1", "abc"});
    RecordingDisplay display;
    EXPECT_THAT([&] { tally::RunTally(tables, display); },
                testing::Throws<questionnaire::NotAnIntegerError>(testing::ResultOf(
                    [](const auto& error) { return questionnaire::ErrorText(error); },
                    Sjis("'abc' は整数ではありません"))));

    EXPECT_EQ(display.Calls, Concat(RunStart(), {
                                                    "count 3",
                                                    RecordingDisplay::Refresh(1, {0, 1, 0, 0, 0}),
                                                    RecordingDisplay::Refresh(2, {1, 1, 0, 0, 0}),
                                                    RecordingDisplay::FreeText(3, "楽しかった"),
                                                    RecordingDisplay::Refresh(1, {1, 1, 0, 0, 0}),
                                                }));
    EXPECT_EQ(ResultFile(), firstResult);
}

TEST(TallyRun, AFileGoneAfterTheListingEndsTheRunWithFileNotFound) {
    test_support::TemporaryWorkingFolder folder;
    WriteWorkedExampleFiles();
    tally::TallyTables tables = SeasonTables();
    RecordingDisplay display;
    display.OnCountShown = [] { fs::remove("PC02.ans"); };
    EXPECT_THAT([&] { tally::RunTally(tables, display); }, FailsWithSystemCode(2));
    // PC01 was counted before the failure; no result file was written.
    EXPECT_EQ(display.Calls.back(), RecordingDisplay::FreeText(3, "楽しかった"));
    EXPECT_FALSE(fs::exists(test_support::FilePath(tally::ResultFileName())));

    // The next run takes the folder as it is now.
    RecordingDisplay next;
    EXPECT_EQ(tally::RunTally(tables, next), 1u);
    EXPECT_TRUE(fs::exists(test_support::FilePath(tally::ResultFileName())));
}

// On a network share a listed file can be missing for a moment while another computer replaces
// it: it is counted once it is back.
TEST(TallyRun, AFileMissingForAMomentAfterTheListingIsCounted) {
    test_support::TemporaryWorkingFolder folder;
    WriteWorkedExampleFiles();
    const std::string replaced = questionnaire::platform::ReadWholeFile("PC02.ans");
    tally::TallyTables tables = SeasonTables();
    RecordingDisplay display;
    std::jthread replacing;
    display.OnCountShown = [&] {
        fs::remove("PC02.ans");
        replacing = std::jthread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            questionnaire::platform::ReplaceFileAtomically("PC02.ans", replaced);
        });
    };
    const std::size_t counted = tally::RunTally(tables, display);
    replacing.join();
    EXPECT_EQ(counted, 2u);
    EXPECT_EQ(display.Calls, kWorkedExampleCalls);
}

// Among forty answer files the teacher must know which one stopped the run: the failure names
// it, and is still the failure it was.
TEST(TallyRun, AFailureInOneAnswerFileNamesThatFile) {
    test_support::TemporaryWorkingFolder folder;
    WriteWorkedExampleFiles();
    tally::TallyTables tables = SeasonTables();
    const auto run = [&tables] {
        RecordingDisplay display;
        tally::RunTally(tables, display);
    };

    // 18 bytes, read first, with abc on a value line.
    test_support::WriteBytes("0000.ans", "PC\r\n\r\n[Q1R]\r\nabc\r\n");
    EXPECT_THAT(run, testing::Throws<questionnaire::NotAnIntegerError>(testing::AllOf(
                         testing::Property(&questionnaire::NotAnIntegerError::Text, "abc"),
                         test_support::NamesFile("0000.ans"))));

    // Mended, but this program may not open it.
    test_support::WriteBytes("0000.ans", "PC\r\n\r\n[Q1R]\r\n1\r\n");
    {
        const test_support::UnreadableFile unreadable(test_support::FilePath("0000.ans"));
        EXPECT_THAT(run, testing::Throws<questionnaire::IoError>(testing::AllOf(
                             testing::Property(&questionnaire::IoError::SystemCode,
                                               test_support::UnreadableFile::kSystemCode),
                             test_support::NamesFile("0000.ans"))));
    }

    // Gone after the listing.
    RecordingDisplay display;
    display.OnCountShown = [] { fs::remove("PC02.ans"); };
    EXPECT_THAT([&] { tally::RunTally(tables, display); },
                testing::Throws<questionnaire::IoError>(
                    testing::AllOf(testing::Property(&questionnaire::IoError::SystemCode, 2),
                                   test_support::NamesFile("PC02.ans"))));

    // The result file is no answer file: its failure names none.
    run();
    test_support::MakeReadOnly(test_support::FilePath(tally::ResultFileName()));
    fs::remove("0000.ans");
    EXPECT_THAT(run, testing::Throws<questionnaire::IoError>(
                         testing::AllOf(testing::Property(&questionnaire::IoError::SystemCode, 5),
                                        test_support::NamesFile(""))));
}

TEST(TallyRun, AReadOnlyResultFileIsRefusedAndKept) {
    test_support::TemporaryWorkingFolder folder;
    WriteWorkedExampleFiles();
    tally::TallyTables tables = SeasonTables();
    RecordingDisplay first;
    tally::RunTally(tables, first);
    const std::string firstResult = ResultFile();
    test_support::MakeReadOnly(test_support::FilePath(tally::ResultFileName()));

    fs::remove("PC02.ans");
    RecordingDisplay display;
    EXPECT_THAT([&] { tally::RunTally(tables, display); }, FailsWithSystemCode(5));
    // The list view shows the new totals all the same.
    EXPECT_EQ(display.Calls.back(), RecordingDisplay::FreeText(3, "楽しかった"));
    EXPECT_EQ(ResultFile(), firstResult);
}

TEST(TallyRun, AFullDiskKeepsTheOldResultFile) {
    test_support::SmallDiskWorkingFolder disk(256 * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.SkipReason();
    }
    WriteWorkedExampleFiles();
    tally::TallyTables tables = SeasonTables();
    RecordingDisplay first;
    tally::RunTally(tables, first);
    const std::string firstResult = ResultFile();

    fs::remove("PC02.ans");
    disk.FillUp();
    RecordingDisplay display;
    EXPECT_THAT([&] { tally::RunTally(tables, display); }, FailsWithSystemCode(112));
    EXPECT_EQ(ResultFile(), firstResult);
}

// Peak memory of a tally run over one answer file holding a line of the given size.
std::size_t TallyMemoryGrowth(const std::string& before, std::size_t lineSize,
                              const std::string& after) {
    test_support::TemporaryWorkingFolder folder;
    {
        std::ofstream file("PC01.ans", std::ios::binary);
        file << before;
        const std::string block(1 << 20, 'x');
        for (std::size_t written = 0; written < lineSize; written += block.size()) {
            file.write(block.data(),
                       static_cast<std::streamsize>(std::min(block.size(), lineSize - written)));
        }
        file << after;
    }
    const auto growth = test_support::PeakMemoryGrowth([] {
        tally::TallyTables tables = SeasonTables();
        tally::NoDisplay display;
        tally::RunTally(tables, display);
    });
    return growth.value_or(0);
}

TEST(TallyRun, MemoryStaysSmallWhateverAnAnswerFileHolds) {
    if (!test_support::PeakMemoryGrowth([] {})) {
        GTEST_SKIP() << test_support::kPeakMemoryNotMeasured;
    }
    constexpr std::size_t kLine = 48u << 20;
    // A line far longer than any the answer program writes ends the file where it is cut: as
    // a header, between sections, after the last one, or where the result file keeps it.
    for (const std::string before : {"PC01\r\n\r\n[Q1R]", "PC01\r\n\r\n[Q1R]\r\n1\r\n[END]\r\n",
                                     "PC01\r\n\r\n[Q1R]\r\n1\r\n[Q2C]\r\n[Q3T]\r\n", ""}) {
        SCOPED_TRACE(before);
        EXPECT_LT(TallyMemoryGrowth(before, kLine, "\r\n1\r\n"), 4u << 20);
    }
}

// A sparse file costs no disk space and reads as zeros, as far as it claims to reach.
void WriteSparseFile(const std::string& name, const std::string& start, std::uintmax_t size) {
    test_support::WriteBytes(name, start);
    fs::resize_file(name, size);
}

TEST(TallyRun, AHugeSparseAnswerFileIsTalliedAtOnceBesideTheOthers) {
    test_support::TemporaryWorkingFolder folder;
    constexpr std::uintmax_t kSize = std::uintmax_t{8} << 30;
    WriteAnswerFile("PC01.ans", {"PC01", "", "[Q1R]", "1", "0", "0", "[END]"});
    WriteSparseFile("PC02.ans", "PC02\r\nname\r\n", kSize);  // a hole after two lines
    WriteSparseFile("PC03.ans", "PC03", kSize);              // no line end at all
    WriteAnswerFile("PC04.ans", {"PC04", "", "[Q1R]", "0", "1", "0", "[END]"});

    const auto growth = test_support::PeakMemoryGrowth([] {
        tally::TallyTables tables = SeasonTables();
        tally::NoDisplay display;
        tally::RunTally(tables, display);
    });
    if (growth) {
        EXPECT_LT(*growth, std::size_t{50} << 20);
    }

    tally::TallyTables tables = SeasonTables();
    RecordingDisplay display;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tally::RunTally(tables, display), 4u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(display.Calls,
              Concat(RunStart(), {"count 4", RecordingDisplay::Refresh(1, {1, 0, 0, 0, 0}),
                                  RecordingDisplay::Refresh(1, {1, 1, 0, 0, 0})}));
    ASSERT_EQ(tables.AnswerTable.size(), 4u);
    EXPECT_EQ(tables.AnswerTable[1][1], "PC02");
    EXPECT_EQ(tables.AnswerTable[1][2], "name");
    // The line with no end is cut at the longest line a reader takes.
    EXPECT_EQ(tables.AnswerTable[2][1],
              "PC03" + std::string(questionnaire::kMaxLineBytes - 4, '\0'));
    const auto rows = test_support::ReadCsv(ResultFile());
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 6u);
    EXPECT_EQ((*rows)[4][0], "PC03");  // control bytes never reach a cell
}

}  // namespace
