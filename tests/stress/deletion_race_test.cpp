// Pupils send again while the teacher deletes the answer files: the deletion deletes only the
// files it listed, so no answer written after its listing is lost, while every listed file
// that nobody wrote again is gone. The resubmits come from answer_writer processes through the
// real atomic writer; some land before the deletion starts, the rest race it.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "questionnaire/answer_sheet.h"
#include "questionnaire/definition.h"
#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "stress_answers.h"
#include "stress_room.h"
#include "support/test_support.h"
#include "tally/core/answer_listing.h"
#include "writer_processes.h"

namespace {

constexpr int kWriters = 8;
constexpr int kIdle = 4;
constexpr int kRounds = 120;
// Far beyond what one round needs even on a loaded machine; past it the test fails, never hangs.
constexpr int kBoundMilliseconds = 60'000;

std::string ComputerName(const char* prefix, int number) {
    return prefix + std::to_string(number + 1);
}

TEST(DeletionRace, NoAnswerWrittenAfterTheListingIsLost) {
    const stress::StressRoom room;
    const questionnaire::QuestionnaireDefinition& definition = room.Definition;
    const std::uint64_t seed = room.Seed;
    std::mt19937_64 random(seed);

    stress::PacedWriters writers;
    for (int w = 0; w < kWriters; ++w) {
        ASSERT_EQ(writers.Start(ComputerName("PC-", w), kRounds, seed), 0);
    }
    int errors = 0;
    const auto fail = [&errors](const std::string& message) {
        if (++errors <= 10) {
            ADD_FAILURE() << message;
        }
    };
    int landedBeforeDeletion = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Computers that do not send again this round: their files must go.
        for (int i = 0; i < kIdle; ++i) {
            questionnaire::WriteAnswerFile(
                stress::SubmittedSheet(definition, ComputerName("IDLE-", i), round, seed));
        }
        const std::vector<tally::ListedAnswerFile> listed = tally::ListAnswerFilesForDeletion();
        ASSERT_TRUE(writers.SubmitAll());
        // The deletion starts once some of the resubmits have landed (none to all of them) and
        // races the rest.
        const int landed = static_cast<int>(random() % (kWriters + 1));
        ASSERT_TRUE(writers.AwaitSubmitted(landed, kBoundMilliseconds)) << "round " << round;
        landedBeforeDeletion += landed;
        tally::DeleteListedAnswerFiles(listed);
        ASSERT_TRUE(writers.AwaitSubmitted(kWriters - landed, kBoundMilliseconds))
            << "round " << round;

        for (int w = 0; w < kWriters; ++w) {
            const std::string name = ComputerName("PC-", w);
            const std::optional<std::string> bytes =
                stress::BytesOf(questionnaire::AnswerFileName(name));
            if (bytes != questionnaire::FormatAnswerFile(
                             stress::SubmittedSheet(definition, name, round, seed))) {
                fail("round " + std::to_string(round) + ": the answer " + name +
                     " sent after the listing is " + (bytes ? "not the one sent" : "lost"));
            }
        }
        for (int i = 0; i < kIdle; ++i) {
            const std::string name = questionnaire::AnswerFileName(ComputerName("IDLE-", i));
            if (std::filesystem::exists(name)) {
                fail("round " + std::to_string(round) + ": " + name + " was not deleted");
            }
        }
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            if (entry.path().filename().string().front() == '.') {
                fail("round " + std::to_string(round) + ": " + entry.path().filename().string() +
                     " left behind");
            }
        }
    }
    EXPECT_EQ(writers.FinishAll(), kWriters);
    std::cout << "[ figures  ] rounds " << kRounds << ", resubmits landed before the deletion "
              << landedBeforeDeletion << " of " << kRounds * kWriters << ", seed " << seed
              << std::endl;
    EXPECT_EQ(errors, 0);
}

}  // namespace
