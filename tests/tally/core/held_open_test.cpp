// A result file or an answer file that another program holds open, as a spreadsheet holds the
// file it shows (read access, others may only read), cannot be replaced: the writer reports the
// sharing violation, code 32 ("I/O エラー (32)"), not an access denial, and the old file stays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "questionnaire/answer_sheet.h"
#include "questionnaire/errors.h"
#include "support/held_open_elsewhere.h"
#include "support/test_support.h"
#include "tally/core/result_file.h"
#include "tally/core/tally_tables.h"

namespace {

using test_support::FailsWithSystemCode;
using test_support::FilePath;
using test_support::HeldOpenElsewhere;
using test_support::ReadBytes;

constexpr int kSharingViolation = questionnaire::system_error_code::SharingViolation;

TEST(HeldOpenFile, TheResultFileOpenInASpreadsheetIsReportedAsHeldOpenAndKept) {
    test_support::TemporaryWorkingFolder folder;
    tally::TallyTables tables;
    tally::WriteResultFile(tables, 0);
    const std::filesystem::path resultFile = FilePath(tally::ResultFileName());
    const std::string before = ReadBytes(resultFile);
    {
        const HeldOpenElsewhere spreadsheet(resultFile);
        EXPECT_THAT([&tables] { tally::WriteResultFile(tables, 1); },
                    FailsWithSystemCode(kSharingViolation));
        EXPECT_EQ(ReadBytes(resultFile), before);
    }
    // Once the spreadsheet lets go, the next tally writes it; nothing was left behind.
    tally::WriteResultFile(tables, 1);
    EXPECT_NE(ReadBytes(resultFile), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(questionnaire::ErrorBoxText(
                  questionnaire::ErrorText(questionnaire::IoError(kSharingViolation))),
              test_support::Sjis("I/O エラー (32)"));
}

TEST(HeldOpenFile, AnAnswerFileHeldOpenIsReportedAsHeldOpenAndKept) {
    test_support::TemporaryWorkingFolder folder;
    questionnaire::AnswerSheet sheet{"PC-07", "old", {}};
    questionnaire::WriteAnswerFile(sheet);
    const std::filesystem::path answerFile = FilePath(questionnaire::AnswerFileName("PC-07"));
    const std::string before = ReadBytes(answerFile);
    {
        const HeldOpenElsewhere reader(answerFile);
        sheet.RespondentName = "new";
        EXPECT_THAT([&sheet] { questionnaire::WriteAnswerFile(sheet); },
                    FailsWithSystemCode(kSharingViolation));
        EXPECT_EQ(ReadBytes(answerFile), before);
    }
    questionnaire::WriteAnswerFile(sheet);
    EXPECT_NE(ReadBytes(answerFile).find("new"), std::string::npos);
}

TEST(HeldOpenFile, AReadOnlyFileIsStillAccessDenied) {
    test_support::TemporaryWorkingFolder folder;
    tally::TallyTables tables;
    tally::WriteResultFile(tables, 0);
    const std::filesystem::path resultFile = FilePath(tally::ResultFileName());
    test_support::MakeReadOnly(resultFile);
    EXPECT_THAT([&tables] { tally::WriteResultFile(tables, 1); },
                FailsWithSystemCode(questionnaire::system_error_code::AccessDenied));
}

}  // namespace
