#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "questionnaire/errors.h"
#include "recording_display.h"
#include "support/test_support.h"
#include "tally/core/tally_run.h"

namespace {

using tally::AnswerRow;
using tally::ChoiceTotals;
using tally_test::RecordingDisplay;
using test_support::Sjis;

using Totals = tally::TallyTotals;

std::string AnswerFile(const std::vector<std::string>& utf8Lines, const char* lineEnd = "\r\n") {
    return test_support::SjisLines(utf8Lines, lineEnd);
}

std::string Refresh(int q, ChoiceTotals totals) {
    return RecordingDisplay::Refresh(q, totals);
}

struct ScanCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> calls;
    std::map<int, std::string> slots;  // UTF-8; every other slot must be empty
};

std::vector<ScanCase> ScanCases() {
    std::vector<std::string> longSection = {"PC", "", "[Q1R]"};
    longSection.insert(longSection.end(), 190, "1");
    longSection.insert(longSection.end(), {"[Q2T]", "ok", "[END]"});
    // Lines 1 to 4, filler to line 199, then a header at 200 or 201: the tally reads 201 lines.
    const auto pastTheLastLine = [](std::size_t headerLine) {
        std::vector<std::string> lines = {"PC", "", "[Q1T]", "a"};
        lines.resize(headerLine - 1, "-");
        lines.insert(lines.end(), {"[Q2T]", "late", "[Q3T]", "later"});
        return lines;
    };

    std::vector<std::string> elevenSections = {"PC", ""};
    for (int q = 1; q <= 11; ++q) {
        elevenSections.insert(elevenSections.end(), {"[Q" + std::to_string(q) + "C]", "1"});
    }
    std::vector<std::string> tenRefreshes;
    std::map<int, std::string> tenFirstValues = {{1, "PC"}};
    for (int q = 1; q <= 10; ++q) {
        tenRefreshes.push_back(Refresh(q, {1, 0, 0, 0, 0}));
        tenFirstValues[5 * q + 1] = "1";
    }

    return {
        {"the worked example's first file",
         {"PC01", "1番", "[Q1R]", "0", "1", "0", "[Q2C]", "1", "1", "[Q3T]", "楽しかった", "[END]"},
         {Refresh(1, {0, 1, 0, 0, 0}), Refresh(2, {1, 1, 0, 0, 0}),
          RecordingDisplay::FreeText(3, "楽しかった")},
         {{1, "PC01"},
          {2, "1番"},
          {6, "0"},
          {7, "1"},
          {8, "0"},
          {11, "1"},
          {12, "1"},
          {16, "楽しかった"}}},
        {"sections count by position, not by the number in the header",
         {"PC", "n", "[Q2R]", "1", "0", "[Q1C]", "0", "1", "1", "[END]"},
         {Refresh(1, {1, 0, 0, 0, 0}), Refresh(2, {0, 1, 1, 0, 0})},
         {{1, "PC"}, {2, "n"}, {6, "1"}, {7, "0"}, {11, "0"}, {12, "1"}, {13, "1"}}},
        {"values past the fifth are passed over, however many lines follow",
         longSection,
         {Refresh(1, {1, 1, 1, 1, 1}), RecordingDisplay::FreeText(2, "ok")},
         {{1, "PC"}, {6, "1"}, {7, "1"}, {8, "1"}, {9, "1"}, {10, "1"}, {11, "ok"}}},
        {"the answer on line 201 is the last line read",
         pastTheLastLine(200),
         {RecordingDisplay::FreeText(1, "a"), RecordingDisplay::FreeText(2, "late")},
         {{1, "PC"}, {6, "a"}, {11, "late"}}},
        {"a header on line 201 finds no answer after it",
         pastTheLastLine(201),
         {RecordingDisplay::FreeText(1, "a"), RecordingDisplay::FreeText(2, "")},
         {{1, "PC"}, {6, "a"}}},
        {"nothing past line 201 is read",
         pastTheLastLine(202),
         {RecordingDisplay::FreeText(1, "a")},
         {{1, "PC"}, {6, "a"}}},
        {"an empty choice section still refreshes; [END] ends only a choice section",
         {"PC", "n", "[Q1R]", "[Q2C]", "1", "[END]", "2", "[Q3R]", "3"},
         {Refresh(1, {}), Refresh(2, {1, 0, 0, 0, 0}), Refresh(3, {3, 0, 0, 0, 0})},
         {{1, "PC"}, {2, "n"}, {11, "1"}, {16, "3"}}},
        {"an unknown header stops the file",
         {"PC", "n", "[Q1R]", "1", "[Q2X]", "1", "[Q3R]", "1", "[Q4T]", "x"},
         {Refresh(1, {1, 0, 0, 0, 0})},
         {{1, "PC"}, {2, "n"}, {6, "1"}}},
        {"[Q1X] as the first header leaves only the name lines",
         {"PC", "n", "[Q1X]", "[Q2R]", "1", "[END]"},
         {},
         {{1, "PC"}, {2, "n"}}},
        {"R and C are tested before T, anywhere in the header",
         {"PC", "n", "[Q1T] R]", "2", "[QT]", "t"},
         {Refresh(1, {2, 0, 0, 0, 0}), RecordingDisplay::FreeText(2, "t")},
         {{1, "PC"}, {2, "n"}, {6, "2"}, {11, "t"}}},
        {"a missing [END] changes nothing",
         {"PC", "n", "[Q1C]", "1", "0"},
         {Refresh(1, {1, 0, 0, 0, 0})},
         {{1, "PC"}, {2, "n"}, {6, "1"}, {7, "0"}}},
        {"a file ending right after a free-text header gives an empty answer",
         {"PC", "n", "[Q1R]", "1", "[Q2T]"},
         {Refresh(1, {1, 0, 0, 0, 0}), RecordingDisplay::FreeText(2, "")},
         {{1, "PC"}, {2, "n"}, {6, "1"}}},
        {"an empty file", {}, {}, {}},
        {"a file of one line", {"PC"}, {}, {{1, "PC"}}},
        {"the name line is never a header",
         {"PC", "[Q1R]", "[Q1T]", "answer"},
         {RecordingDisplay::FreeText(1, "answer")},
         {{1, "PC"}, {2, "[Q1R]"}, {6, "answer"}}},
        {"a free-text answer is only an answer, even when it looks like a header",
         {"PC", "n", "[Q1T]", "[Q5T]楽しい", "[Q2R]", "1", "[Q3T]", "[END]"},
         {RecordingDisplay::FreeText(1, "[Q5T]楽しい"), Refresh(2, {1, 0, 0, 0, 0}),
          RecordingDisplay::FreeText(3, "[END]")},
         {{1, "PC"}, {2, "n"}, {6, "[Q5T]楽しい"}, {11, "1"}, {16, "[END]"}}},
        {"hexadecimal, signed and blank-led values are added, stored as read",
         {"PC", "n", "[Q1C]", "$A", "-3", "+0x1f", " \t7", "0X10"},
         {Refresh(1, {10, -3, 31, 7, 16})},
         {{1, "PC"}, {2, "n"}, {6, "$A"}, {7, "-3"}, {8, "+0x1f"}, {9, " \t7"}, {10, "0X10"}}},
        {"sections after the tenth are ignored", elevenSections, tenRefreshes, tenFirstValues},
    };
}

TEST(TallyAnswerFile, ScansSectionsAsTheRunReadsThem) {
    for (const auto& testCase : ScanCases()) {
        SCOPED_TRACE(testCase.name);
        AnswerRow row;
        row.fill("stale");  // an earlier run's row must not show through
        Totals totals{};
        RecordingDisplay display;

        tally::TallyAnswerFile(AnswerFile(testCase.lines), row, totals, display);

        EXPECT_EQ(display.Calls, testCase.calls);
        AnswerRow expected;
        for (const auto& [slot, utf8] : testCase.slots) {
            expected[static_cast<std::size_t>(slot)] = Sjis(utf8);
        }
        EXPECT_EQ(row, expected);
    }
}

TEST(TallyAnswerFile, LineEndsDoNotMatter) {
    const std::vector<std::string> lines = {"PC", "名前", "[Q1R]", "1", "[Q2T]", "答え", "[END]"};
    std::string withoutLastEnd = AnswerFile(lines);
    withoutLastEnd.resize(withoutLastEnd.size() - 2);

    AnswerRow reference;
    Totals referenceTotals{};
    RecordingDisplay referenceDisplay;
    tally::TallyAnswerFile(AnswerFile(lines), reference, referenceTotals, referenceDisplay);
    ASSERT_EQ(reference[11], Sjis("答え"));

    for (const std::string& bytes : {AnswerFile(lines, "\n"), withoutLastEnd}) {
        AnswerRow row;
        Totals totals{};
        RecordingDisplay display;
        tally::TallyAnswerFile(bytes, row, totals, display);
        EXPECT_EQ(row, reference);
        EXPECT_EQ(totals, referenceTotals);
        EXPECT_EQ(display.Calls, referenceDisplay.Calls);
    }
}

TEST(TallyAnswerFile, TotalsAddUpOverFiles) {
    Totals totals{};
    totals[1] = {2147483647, 0, 0, 0, 0};  // beyond 32 bits after one more file
    RecordingDisplay display;
    AnswerRow row;
    tally::TallyAnswerFile(AnswerFile({"A", "", "[Q1R]", "2147483647", "1"}), row, totals, display);
    tally::TallyAnswerFile(AnswerFile({"B", "", "[Q1R]", "1", "-2"}), row, totals, display);
    EXPECT_EQ(display.Calls, (std::vector<std::string>{Refresh(1, {4294967294, 1, 0, 0, 0}),
                                                       Refresh(1, {4294967295, -1, 0, 0, 0})}));
    EXPECT_EQ(row[1], "B");
}

TEST(TallyAnswerFile, ANonIntegerStopsBeforeTheQuestionIsRefreshed) {
    for (const char* bad : {"abc", "", " 1 ", "2147483648"}) {
        SCOPED_TRACE(bad);
        Totals totals{};
        RecordingDisplay display;
        AnswerRow row;
        const std::string bytes =
            AnswerFile({"PC", "n", "[Q1R]", "1", "[Q2C]", "1", "2", bad, "4", "[END]"});
        EXPECT_THAT([&] { tally::TallyAnswerFile(bytes, row, totals, display); },
                    test_support::FailsAsNotAnInteger(bad));
        EXPECT_EQ(display.Calls, std::vector<std::string>{Refresh(1, {1, 0, 0, 0, 0})});
        EXPECT_EQ(totals[2], (ChoiceTotals{1, 2, 0, 0, 0}));
    }
}

}  // namespace
