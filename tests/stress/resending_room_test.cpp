// Forty pupils send again and again, each every 0.3 to 0.6 s, through the pupils' view of the
// folder while the teacher tallies through the teacher's (another computer's mount of the same
// share when QUESTIONNAIRE_TEST_OTHER_VIEW names one): every tally counts all forty. On Samba
// through smbnetfs a send removes the old file before it renames the new one, and a listing
// between the two lacks the pupil.
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "stress_room.h"
#include "support/temporary_folder.h"
#include "tally/core/no_display.h"
#include "tally/core/tally_run.h"
#include "tally/core/tally_tables.h"
#include "writer_processes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPupils = 40;
constexpr int kTallies = 100;
// More than any pupil sends while the tallies run, even on a fast folder.
constexpr int kSends = 400;
constexpr int kShortestPauseMs = 300;
constexpr int kLongestPauseMs = 600;

TEST(ResendingRoom, EveryTallyCountsEveryPupilWhileTheySendAgain) {
    ::signal(SIGPIPE, SIG_IGN);
    const stress::StressRoom room;
    stress::PacedWriters writers;
    for (int p = 0; p < kPupils; ++p) {
        ASSERT_EQ(writers.Start("PC-" + std::to_string(100 + p), kSends, room.Seed), 0);
    }
    ASSERT_TRUE(writers.SubmitAll());
    ASSERT_TRUE(writers.AwaitSubmitted(kPupils, 60'000)) << "the first sends did not land";

    std::atomic<bool> tallying{true};
    std::atomic<int> resends{0};
    std::thread pupils([&] {
        std::mt19937_64 random(room.Seed);
        std::uniform_int_distribution<int> pause(kShortestPauseMs, kLongestPauseMs);
        std::vector<Clock::time_point> due(kPupils);
        for (auto& when : due) {
            when = Clock::now() + std::chrono::milliseconds(pause(random));
        }
        std::vector<bool> sending(kPupils, false);
        while (tallying) {
            for (std::size_t p = 0; p < kPupils; ++p) {
                if (!sending[p] && Clock::now() >= due[p] && writers.SubmitOne(p)) {
                    sending[p] = true;
                }
            }
            for (const std::size_t p : writers.AwaitAny(10).Submitted) {
                sending[p] = false;
                due[p] = Clock::now() + std::chrono::milliseconds(pause(random));
                ++resends;
            }
        }
    });

    const test_support::WorkingFolderScope teachersView(room.Folder.OtherView());
    tally::TallyTables tables;
    tally::FillFromDefinition(tables, room.Definition);
    int short_ = 0;
    for (int t = 1; t <= kTallies; ++t) {
        tally::NoDisplay display;
        try {
            const std::size_t counted = tally::RunTally(tables, display);
            if (counted != kPupils && ++short_ <= 10) {
                ADD_FAILURE() << "tally " << t << " counted " << counted << " of " << kPupils;
            }
        } catch (const std::exception& error) {
            ADD_FAILURE() << "tally " << t << " failed: "
                          << questionnaire::platform::Cp932ToUtf8(questionnaire::ErrorText(error));
        }
    }
    tallying = false;
    pupils.join();
    writers.FinishAll();
    std::cout << "[ figures  ] tallies " << kTallies << ", short " << short_ << ", resends "
              << resends << ", seed " << room.Seed << std::endl;
    EXPECT_EQ(short_, 0);
    EXPECT_GT(resends, kPupils) << "the pupils hardly sent again: nothing was raced";
}

}  // namespace
