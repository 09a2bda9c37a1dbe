// A room of forty computers submitting again and again while the teacher tallies without
// pause: no tally run may see a torn answer file, fail, or go back to an older submit, and the
// run after the last submit shows exactly the last answers of every computer.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "questionnaire/answer_sheet.h"
#include "questionnaire/definition.h"
#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "stress_answers.h"
#include "stress_room.h"
#include "submitted_rows.h"
#include "support/csv_reader.h"
#include "support/test_support.h"
#include "tally/core/answer_listing.h"
#include "tally/core/recording_display.h"
#include "tally/core/result_file.h"
#include "tally/core/tally_run.h"
#include "writer_processes.h"

namespace {

using questionnaire::AnswerSheet;
using questionnaire::QuestionKind;
using questionnaire::platform::Cp932ToUtf8;
using stress::RowOf;
using stress::WriterProcesses;
using tally_test::RecordingDisplay;

constexpr int kWriters = 40;
constexpr int kSubmits = 50;
// Far beyond what the test needs even on a machine whose cores are busy with other work;
// past it the test fails, never hangs.
constexpr auto kDeadline = std::chrono::seconds(900);

std::string WriterName(int writer) {
    const std::string number = std::to_string(writer + 1);
    return (number.size() < 2 ? "PC-0" : "PC-") + number;
}

struct Submit {
    int Writer = 0;
    int Index = 0;
    auto operator<=>(const Submit&) const = default;
};

// The cells of a sheet's row in the result file: names, every value, the empty cell after
// the last comma.
test_support::CsvRow CsvCellsOf(const AnswerSheet& sheet) {
    test_support::CsvRow cells = {sheet.ComputerName, sheet.RespondentName};
    for (const questionnaire::AnswerSection& section : sheet.Sections) {
        if (section.Kind == QuestionKind::FreeText) {
            cells.push_back(section.Text);
        }
        for (const bool flag : section.Flags) {
            cells.push_back(flag ? "1" : "0");
        }
    }
    cells.emplace_back();
    return cells;
}

// Every display call a run makes over these sheets, in listing order.
std::vector<std::string> ExpectedCalls(const std::vector<const AnswerSheet*>& sheets) {
    std::vector<std::string> calls = tally_test::RunStart();
    calls.push_back("count " + std::to_string(sheets.size()));
    tally::TallyTotals totals;
    for (const AnswerSheet* sheet : sheets) {
        for (const questionnaire::AnswerSection& section : sheet->Sections) {
            if (section.Kind == QuestionKind::FreeText) {
                calls.push_back(
                    RecordingDisplay::FreeText(section.Question, Cp932ToUtf8(section.Text)));
                continue;
            }
            tally::ChoiceTotals& questionTotals = totals[section.Question];
            for (std::size_t k = 1; k <= section.Flags.size(); ++k) {
                questionTotals[k] += section.Flags[k - 1] ? 1 : 0;
            }
            calls.push_back(RecordingDisplay::Refresh(section.Question, questionTotals));
        }
    }
    return calls;
}

// Every sheet any writer may submit, and how to recognise each one from what a run shows.
struct AllSubmits {
    AllSubmits(const questionnaire::QuestionnaireDefinition& definition, std::uint64_t seed) {
        Sheets.resize(kWriters);
        for (int w = 0; w < kWriters; ++w) {
            for (int i = 0; i < kSubmits; ++i) {
                const AnswerSheet& sheet = Sheets[static_cast<std::size_t>(w)].emplace_back(
                    stress::SubmittedSheet(definition, WriterName(w), i, seed));
                ByFileBytes.emplace(questionnaire::FormatAnswerFile(sheet), Submit{w, i});
                ByRow.emplace(RowOf(sheet), Submit{w, i});
            }
        }
    }

    const AnswerSheet& SheetOf(Submit submit) const {
        return Sheets[static_cast<std::size_t>(submit.Writer)]
                     [static_cast<std::size_t>(submit.Index)];
    }

    std::vector<std::vector<AnswerSheet>> Sheets;  // [writer][submit]
    std::map<std::string, Submit> ByFileBytes;
    std::map<tally::AnswerRow, Submit> ByRow;
};

// Runs the tally over the folder and checks what each run saw against the submits.
class TallyChecker {
  public:
    explicit TallyChecker(const AllSubmits& submits) : submits_(submits) {}

    // One tally run, then an own read of every listed file.
    void TallyOnce(tally::TallyTables& tables) {
        const int run = ++Runs;
        RecordingDisplay display;
        std::size_t count = 0;
        try {
            count = tally::RunTally(tables, display);
        } catch (const std::exception& error) {
            Fail("run " + std::to_string(run) +
                 " failed: " + Cp932ToUtf8(questionnaire::ErrorText(error)));
            return;
        }
        FilesRead += count;

        std::vector<Submit> rows;
        std::vector<const AnswerSheet*> sheets;
        for (std::size_t f = 0; f < tables.AnswerTable.size(); ++f) {
            const auto found = submits_.ByRow.find(tables.AnswerTable[f]);
            if (found == submits_.ByRow.end()) {
                Fail("run " + std::to_string(run) + ": row " + std::to_string(f) + " (" +
                     Cp932ToUtf8(tables.AnswerTable[f][1]) + ") is no whole submit");
                return;
            }
            if (!rows.empty() && rows.back().Writer >= found->second.Writer) {
                Fail("run " + std::to_string(run) + ": rows out of listing order");
            }
            rows.push_back(found->second);
            sheets.push_back(&submits_.SheetOf(found->second));
            Seen(found->second, run);
        }
        if (count != rows.size() || display.Calls != ExpectedCalls(sheets)) {
            Fail("run " + std::to_string(run) + ": the display does not show its " +
                 std::to_string(count) + " files' answers");
        }

        // The same files again, byte for byte, as the folder holds them now.
        for (const std::string& name : tally::ListAnswerFiles()) {
            std::string bytes;
            try {
                bytes = questionnaire::platform::ReadWholeFile(name);
            } catch (const std::exception& error) {
                Fail(name + " unreadable: " + Cp932ToUtf8(questionnaire::ErrorText(error)));
                continue;
            }
            ++FilesRead;
            const auto found = submits_.ByFileBytes.find(bytes);
            if (found == submits_.ByFileBytes.end() ||
                questionnaire::AnswerFileName(WriterName(found->second.Writer)) != name) {
                Fail(name + " after run " + std::to_string(run) + " holds no whole submit of " +
                     "its computer (" + std::to_string(bytes.size()) + " bytes)");
                continue;
            }
            Seen(found->second, run);
        }
    }

    void Fail(const std::string& message) {
        // The first few tell the story; the count tells the rest.
        if (++Errors <= 10) {
            ADD_FAILURE() << message;
        }
    }

    int Runs = 0;
    std::size_t FilesRead = 0;
    int Errors = 0;
    std::set<Submit> Versions;

  private:
    // A file is replaced only by a later submit, so no read may go back to an older one.
    void Seen(Submit submit, int run) {
        int& latest = latest_[static_cast<std::size_t>(submit.Writer)];
        if (submit.Index < latest) {
            Fail("run " + std::to_string(run) + ": " + WriterName(submit.Writer) +
                 " went back from submit " + std::to_string(latest) + " to " +
                 std::to_string(submit.Index));
        }
        latest = std::max(latest, submit.Index);
        Versions.insert(submit);
    }

    const AllSubmits& submits_;
    std::array<int, kWriters> latest_{};
};

TEST(TallyUnderLoad, RoomSubmitsWhileTheTeacherTalliesAgainAndAgain) {
    const auto started = std::chrono::steady_clock::now();
    const stress::StressRoom room;
    const questionnaire::QuestionnaireDefinition& definition = room.Definition;
    ASSERT_EQ(definition.Questions.size(), 10u);
    const std::uint64_t seed = room.Seed;
    const AllSubmits submits(definition, seed);
    ASSERT_EQ(submits.ByFileBytes.size(), std::size_t{kWriters * kSubmits})
        << "two submits would write the same file";
    tally::TallyTables tables;
    tally::FillFromDefinition(tables, definition);
    TallyChecker checker(submits);

    WriterProcesses writers;
    for (int w = 0; w < kWriters; ++w) {
        const int error = writers.Start(WriterName(w), kSubmits, seed);
        ASSERT_EQ(error, 0) << "cannot start " << ANSWER_WRITER_PATH << ": "
                            << std::strerror(error);
    }

    int writersDone = 0;
    while (writers.AnyRunning()) {
        ASSERT_LT(std::chrono::steady_clock::now() - started, kDeadline)
            << "writers still running after " << kDeadline.count() << " s; " << checker.Runs
            << " tally runs so far";
        checker.TallyOnce(tables);
        for (const WriterProcesses::Ended& ended : writers.Reap()) {
            if (ended.Reaped && WIFEXITED(ended.Status) && WEXITSTATUS(ended.Status) == 0) {
                ++writersDone;
            } else {
                checker.Fail(ended.Name + " did not end cleanly (wait status " +
                             std::to_string(ended.Status) + ")");
            }
        }
    }
    const int runsWhileWriting = checker.Runs;
    const std::size_t versionsWhileWriting = checker.Versions.size();

    // All quiet: the last submit of every computer, in listing order, and nothing else.
    std::vector<const AnswerSheet*> lastSheets;
    std::vector<tally::AnswerRow> lastRows;
    for (int w = 0; w < kWriters; ++w) {
        lastSheets.push_back(&submits.SheetOf({w, kSubmits - 1}));
        lastRows.push_back(RowOf(*lastSheets.back()));
    }
    RecordingDisplay display;
    std::size_t count = 0;
    ASSERT_NO_THROW(count = tally::RunTally(tables, display));
    EXPECT_EQ(count, std::size_t{kWriters});
    EXPECT_EQ(display.Calls, ExpectedCalls(lastSheets));
    EXPECT_TRUE(tables.AnswerTable == lastRows) << "the rows are not the last submits";
    const auto csv =
        test_support::ReadCsv(questionnaire::platform::ReadWholeFile(tally::ResultFileName()));
    ASSERT_TRUE(csv.has_value()) << "the result file is no well-formed CSV";
    ASSERT_EQ(csv->size(), std::size_t{kWriters + 2});
    for (int w = 0; w < kWriters; ++w) {
        EXPECT_EQ((*csv)[static_cast<std::size_t>(w + 2)],
                  CsvCellsOf(*lastSheets[static_cast<std::size_t>(w)]))
            << WriterName(w);
    }
    // No writer left a temporary file behind: data.txt, the answer files, the result file.
    const auto entries = std::distance(std::filesystem::directory_iterator("."),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(entries, kWriters + 2);

    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
    std::cout << "[ figures  ] submits " << writersDone * kSubmits << ", tally runs "
              << checker.Runs + 1 << " (" << runsWhileWriting << " while writing), files read "
              << checker.FilesRead + count << ", versions seen while writing "
              << versionsWhileWriting << ", errors " << checker.Errors << ", seed " << seed << ", "
              << seconds.count() << " s" << std::endl;
    RecordProperty("submits", writersDone * kSubmits);
    RecordProperty("tally_runs", checker.Runs + 1);
    RecordProperty("files_read", static_cast<int>(checker.FilesRead + count));
    RecordProperty("errors", checker.Errors);
    RecordProperty("seed", std::to_string(seed));
    EXPECT_EQ(writersDone, kWriters);
    EXPECT_EQ(checker.Errors, 0);
    // The run must really have raced the writers: some run saw a submit before the last one.
    EXPECT_GT(versionsWhileWriting, std::size_t{kWriters})
        << "the writers were done before the tally got going; nothing was tested under load";
}

}  // namespace
