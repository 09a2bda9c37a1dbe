// A hostile room: writers killed at random points and started again, a deletion loop racing
// the tally, and a second computer of the same name (a writer in a process namespace of its
// own) writing the same answer file. Every answer file stays whole, every tally completes or
// fails with a documented text, and nothing a killed writer leaves behind is ever tallied.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "questionnaire/answer_sheet.h"
#include "questionnaire/definition.h"
#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "stress_answers.h"
#include "stress_room.h"
#include "submitted_rows.h"
#include "support/test_support.h"
#include "tally/core/answer_listing.h"
#include "tally/core/recording_display.h"
#include "tally/core/tally_run.h"
#include "writer_processes.h"

namespace {

constexpr int kWriters = 8;
constexpr int kSubmits = 60;
constexpr int kKills = 24;
// Far beyond what the test needs even on a loaded machine; past it the test fails, never hangs.
constexpr auto kDeadline = std::chrono::seconds(180);

std::string WriterName(int writer) {
    return "HOST-" + std::to_string(writer + 1);
}

bool IsTemporaryName(const std::string& name) {
    return name.size() > 4 && name.front() == '.' && name.substr(name.size() - 4) == ".tmp";
}

// Deletes every answer file again and again, as a teacher pressing "データの消去" would,
// until it is stopped (also when the test stops early).
class DeletionLoop {
  public:
    DeletionLoop()
        : thread_([this] {
              while (!stop_) {
                  tally::DeleteAnswerFiles();
                  ++Rounds;
              }
          }) {}
    DeletionLoop(const DeletionLoop&) = delete;
    DeletionLoop& operator=(const DeletionLoop&) = delete;
    ~DeletionLoop() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    std::atomic<long> Rounds{0};

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(HostileRoom, KilledWritersDeletionsAndASecondComputerOfTheSameName) {
    const auto started = std::chrono::steady_clock::now();
    const stress::StressRoom room;
    const questionnaire::QuestionnaireDefinition& definition = room.Definition;
    const std::uint64_t seed = room.Seed;
    std::mt19937_64 random(seed);

    // Every whole submit, by file, and the rows they give.
    std::map<std::string, std::set<std::string>> wholeFiles;
    std::set<tally::AnswerRow> wholeRows;
    const auto addSubmits = [&](const std::string& name, std::uint64_t writerSeed) {
        for (int i = 0; i < kSubmits; ++i) {
            const auto sheet = stress::SubmittedSheet(definition, name, i, writerSeed);
            wholeFiles[questionnaire::AnswerFileName(name)].insert(
                questionnaire::FormatAnswerFile(sheet));
            wholeRows.insert(stress::RowOf(sheet));
        }
    };
    for (int w = 0; w < kWriters; ++w) {
        addSubmits(WriterName(w), seed);
    }
    // The second computer writes the first one's file with answers of its own.
    const std::string sharedName = WriterName(0);
    addSubmits(sharedName, seed + 1);

    stress::WriterProcesses writers;
    // Started before any thread of the test: it forks.
    const int namespaceError = writers.StartInOwnNamespace(sharedName, kSubmits, seed + 1);
    if (namespaceError != 0) {
        std::cout << "[ skipped  ] no second computer: a process namespace needs privileges ("
                  << std::strerror(namespaceError) << ")" << std::endl;
    }
    for (int w = 0; w < kWriters; ++w) {
        ASSERT_EQ(writers.Start(WriterName(w), kSubmits, seed), 0);
    }
    DeletionLoop deletions;

    const std::string fileNotFound =
        questionnaire::IoErrorText(questionnaire::system_error_code::FileNotFound);
    int errors = 0;
    const auto fail = [&](const std::string& message) {
        if (++errors <= 10) {
            ADD_FAILURE() << message;
        }
    };
    int runs = 0;
    int failedRuns = 0;
    int kills = 0;
    std::set<std::string> leftoversSeen;
    while (writers.AnyRunning()) {
        ASSERT_LT(std::chrono::steady_clock::now() - started, kDeadline)
            << "writers still running after " << kDeadline.count() << " s";
        ++runs;
        tally::TallyTables tables;
        tally_test::RecordingDisplay display;
        try {
            tally::RunTally(tables, display);
            for (const tally::AnswerRow& row : tables.AnswerTable) {
                if (wholeRows.count(row) == 0) {
                    fail("run " + std::to_string(runs) + " tallied a row of no whole submit (" +
                         questionnaire::platform::Cp932ToUtf8(row[1]) + ")");
                }
            }
        } catch (const std::exception& error) {
            // A file the deletion loop removed between the listing and its reading.
            const std::string text = questionnaire::ErrorText(error);
            ++failedRuns;
            if (text != fileNotFound) {
                fail("run " + std::to_string(runs) + " failed with an undocumented text: " +
                     questionnaire::platform::Cp932ToUtf8(text));
            }
        }
        for (const auto& entry : questionnaire::platform::ListWorkingFolder()) {
            if (IsTemporaryName(entry.Name)) {
                leftoversSeen.insert(entry.Name);
            }
        }
        for (const std::string& name : tally::ListAnswerFiles()) {
            std::optional<std::string> bytes;
            try {
                bytes = questionnaire::platform::ReadPlainFile(name);
            } catch (const questionnaire::IoError& error) {
                if (error.SystemCode() != questionnaire::system_error_code::FileNotFound) {
                    fail(name + " unreadable: " + std::to_string(error.SystemCode()));
                }
                continue;
            }
            if (!bytes || wholeFiles[name].count(*bytes) == 0) {
                fail(name + " holds no whole submit (" + std::to_string(bytes ? bytes->size() : 0) +
                     " bytes)");
            }
        }
        // Now and then a writer dies wherever it is, the first time at once (a tally takes its
        // time, and the room may have few rounds); a new one takes its place.
        if (kills < kKills && (kills == 0 || random() % 2 == 0)) {
            const std::string victim = writers.KillOne(random());
            if (!victim.empty()) {
                ++kills;
                ASSERT_EQ(writers.Start(victim, kSubmits, seed), 0);
            }
        }
        for (const auto& ended : writers.Reap()) {
            if (!ended.KilledByTest &&
                !(ended.Reaped && WIFEXITED(ended.Status) && WEXITSTATUS(ended.Status) == 0)) {
                fail(ended.Name + " did not end cleanly (wait status " +
                     std::to_string(ended.Status) + ")");
            }
        }
    }
    deletions.Stop();

    // One more submit of every computer removes what its killed writers left behind.
    for (int w = 0; w < kWriters; ++w) {
        ASSERT_EQ(writers.Start(WriterName(w), 1, seed), 0);
    }
    for (const auto& ended : writers.WaitAll()) {
        EXPECT_TRUE(WIFEXITED(ended.Status) && WEXITSTATUS(ended.Status) == 0) << ended.Name;
    }
    tally::TallyTables tables;
    tally_test::RecordingDisplay display;
    std::size_t count = 0;
    ASSERT_NO_THROW(count = tally::RunTally(tables, display));
    EXPECT_EQ(count, std::size_t{kWriters});
    for (const tally::AnswerRow& row : tables.AnswerTable) {
        EXPECT_EQ(wholeRows.count(row), 1u) << questionnaire::platform::Cp932ToUtf8(row[1]);
    }
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        EXPECT_FALSE(IsTemporaryName(entry.path().filename().string()))
            << entry.path().filename() << " left behind";
    }

    std::cout << "[ figures  ] tally runs " << runs << " (" << failedRuns
              << " met a deleted file), kills " << kills << ", leftovers seen "
              << leftoversSeen.size() << ", deletion rounds " << deletions.Rounds
              << ", second computer " << (namespaceError == 0 ? "yes" : "no") << ", seed " << seed
              << ", "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()
              << " s" << std::endl;
    EXPECT_EQ(errors, 0);
    EXPECT_GT(kills, 0) << "no writer was killed while the tally ran";
    EXPECT_GT(deletions.Rounds, 0);
}

}  // namespace
