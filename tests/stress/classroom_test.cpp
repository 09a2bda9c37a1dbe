// A class on a shared folder: forty pupils send and send again, each every 0.3 to 0.6 s, through
// the pupils' view of the folder, while the teacher tallies and deletes every 0.2 s through the
// teacher's view (another computer's mount of the same share when QUESTIONNAIRE_TEST_OTHER_VIEW
// names one; the same folder otherwise). Every send is counted by the tally right before the
// deletion that takes it, or replaced by the same pupil's next send, or still there at the end;
// no tally sees a torn or an older answer, and no temporary file stays.
//
// The account is exact: each send carries its pupil and number in a free-text answer, and the
// teacher takes one pupil's file only while that pupil is not sending (the test holds the
// pupil's next send back for that moment), so the test knows which send each deletion took.
// Sends still land between the deletion's listing and its deletion of each file, during the
// tally, which is where a deletion that takes a newer file than it listed loses an answer.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "questionnaire/answer_sheet.h"
#include "questionnaire/definition.h"
#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "stress_answers.h"
#include "stress_room.h"
#include "submitted_rows.h"
#include "support/temporary_folder.h"
#include "tally/core/answer_listing.h"
#include "tally/core/no_display.h"
#include "tally/core/result_file.h"
#include "tally/core/tally_run.h"
#include "tally/core/tally_tables.h"
#include "writer_processes.h"

namespace {

using Clock = std::chrono::steady_clock;
using questionnaire::platform::Cp932ToUtf8;

constexpr int kPupils = 40;
constexpr int kSends = 10;
constexpr auto kShortestPause = std::chrono::milliseconds(300);
constexpr auto kLongestPause = std::chrono::milliseconds(600);
constexpr auto kTeacherPeriod = std::chrono::milliseconds(200);
// The teacher looks at the tally before deleting: sends land between the deletion's listing and
// its deletion of the files in every few rounds even on a local folder, where the rest is fast.
constexpr auto kLookingAtTheTally = std::chrono::milliseconds(150);
// Far beyond the few seconds a class takes even on a slow share; past it the test fails.
constexpr auto kDeadline = std::chrono::seconds(150);

std::string PupilName(int pupil) {
    const std::string number = std::to_string(pupil + 1);
    return (number.size() < 2 ? "PC-0" : "PC-") + number;
}

struct Send {
    int Pupil = -1;
    int Number = -1;
    auto operator<=>(const Send&) const = default;
};

// What became of a send: still in the folder (Pending), replaced by the pupil's next send,
// deleted after the tally before the deletion counted it, or there at the end.
enum class Fate { Pending, Replaced, CountedAndDeleted, ThereAtTheEnd };

// Every send of the class, found from a file's bytes or from the tally's row of it.
struct ClassSends {
    ClassSends(const questionnaire::QuestionnaireDefinition& definition, std::uint64_t seed) {
        for (int p = 0; p < kPupils; ++p) {
            for (int n = 0; n < kSends; ++n) {
                const questionnaire::AnswerSheet sheet =
                    stress::SubmittedSheet(definition, PupilName(p), n, seed);
                ByFileBytes.emplace(questionnaire::FormatAnswerFile(sheet), Send{p, n});
                ByRow.emplace(stress::RowOf(sheet), Send{p, n});
            }
        }
    }
    std::map<std::string, Send> ByFileBytes;
    std::map<tally::AnswerRow, Send> ByRow;
};

// The pupils' side as the test knows it, shared by the pupils' thread and the teacher's.
struct Pupil {
    int Landed = 0;               // sends that are in place
    bool Sending = false;         // a send was asked for and has not landed yet
    bool HeldBack = false;        // the teacher is deleting this pupil's file
    bool Gone = false;            // the writer ended before its last send
    std::optional<int> InFolder;  // the send the folder holds
    Clock::time_point Due;        // when the next send is asked for
};

class Classroom {
  public:
    Classroom(const ClassSends& sends, const questionnaire::QuestionnaireDefinition& definition,
              std::uint64_t seed)
        : sends_(sends), definition_(definition), seed_(seed), random_(seed) {
        fates_.assign(kPupils, std::vector<Fate>(kSends, Fate::Pending));
        pupils_.resize(kPupils);
    }

    // The pupils' thread: asks each writer for its next send when due, unless the teacher is
    // deleting its file, and notes each send as it lands.
    void RunPupils(stress::PacedWriters& writers, Clock::time_point deadline) {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                bool allDone = true;
                const Clock::time_point now = Clock::now();
                for (int p = 0; p < kPupils; ++p) {
                    Pupil& pupil = pupils_[static_cast<std::size_t>(p)];
                    if (pupil.Gone || pupil.Landed == kSends) {
                        continue;
                    }
                    allDone = false;
                    if (pupil.Sending || pupil.HeldBack || now < pupil.Due) {
                        continue;
                    }
                    if (!writers.SubmitOne(static_cast<std::size_t>(p))) {
                        pupil.Gone = true;
                        FailLocked(PupilName(p) + " cannot be asked to send again");
                        continue;
                    }
                    pupil.Sending = true;
                }
                if (allDone || Clock::now() > deadline) {
                    pupilsDone_ = true;
                    changed_.notify_all();
                    if (!allDone) {
                        FailLocked("the pupils were still sending when the time was up");
                    }
                    return;
                }
            }
            const stress::PacedWriters::Landed landed = writers.AwaitAny(20);
            std::unique_lock lock(mutex_);
            for (const std::size_t p : landed.Submitted) {
                Pupil& pupil = pupils_[p];
                if (pupil.InFolder) {
                    fates_[p][static_cast<std::size_t>(*pupil.InFolder)] = Fate::Replaced;
                }
                pupil.InFolder = pupil.Landed++;
                pupil.Sending = false;
                pupil.Due = Clock::now() + Pause();
            }
            for (const std::size_t p : landed.Ended) {
                pupils_[p].Sending = false;
                if (pupils_[p].Landed < kSends) {
                    pupils_[p].Gone = true;
                    FailLocked(PupilName(static_cast<int>(p)) + " stopped after " +
                               std::to_string(pupils_[p].Landed) +
                               " sends (its error is printed above)");
                }
            }
            changed_.notify_all();
        }
    }

    // The teacher's loop: lists the answer files for the deletion, tallies, deletes what was
    // listed, every kTeacherPeriod until the pupils are done, and once more after them, as at
    // the end of a lesson (where a share is slow, every file may have been sent again between
    // a listing and its deletion until then).
    void RunTeacher(tally::TallyTables& tables) {
        while (!PupilsDone()) {
            const Clock::time_point start = Clock::now();
            TeacherOnce(tables);
            std::this_thread::sleep_until(start + kTeacherPeriod);
        }
        TeacherOnce(tables);
    }

    // After the class: the folder holds each pupil's last send unless it was deleted, a last
    // tally counts exactly those, no send is unaccounted for, and nothing else is in the folder.
    void CheckTheEnd(tally::TallyTables& tables) {
        std::vector<tally::AnswerRow> expectedRows;
        for (int p = 0; p < kPupils; ++p) {
            const Pupil& pupil = pupils_[static_cast<std::size_t>(p)];
            const std::string name = questionnaire::AnswerFileName(PupilName(p));
            const std::optional<std::string> bytes = stress::BytesOf(name);
            const std::optional<Send> held = bytes ? SendOf(*bytes) : std::nullopt;
            if (pupil.InFolder.has_value() != bytes.has_value() ||
                (bytes && held != Send{p, *pupil.InFolder})) {
                Fail(name + " at the end: " + Describe(bytes) + ", where the folder should hold " +
                     (pupil.InFolder ? "send " + std::to_string(*pupil.InFolder + 1) : "nothing"));
            }
            if (pupil.InFolder) {
                fates_[static_cast<std::size_t>(p)][static_cast<std::size_t>(*pupil.InFolder)] =
                    Fate::ThereAtTheEnd;
            }
            if (held) {
                expectedRows.push_back(stress::RowOf(SheetOf(*held)));
            }
        }
        tally::NoDisplay display;
        try {
            tally::RunTally(tables, display);
            EXPECT_TRUE(tables.AnswerTable == expectedRows)
                << "the last tally does not count exactly the answers in the folder";
        } catch (const std::exception& error) {
            Fail("the last tally failed: " + Cp932ToUtf8(questionnaire::ErrorText(error)));
        }
        for (int p = 0; p < kPupils; ++p) {
            for (int n = 0; n < pupils_[static_cast<std::size_t>(p)].Landed; ++n) {
                if (fates_[static_cast<std::size_t>(p)][static_cast<std::size_t>(n)] ==
                    Fate::Pending) {
                    Fail(PupilName(p) + " send " + std::to_string(n + 1) + " is unaccounted for");
                }
            }
        }
        for (const std::string& name : LeftInTheFolder()) {
            Fail(name + " is left in the folder");
        }
    }

    // What the folder holds beyond data.txt, the result file and the answer files. A FUSE mount
    // keeps a file removed while open as ".fuse_hidden..." until the kernel tells it the file
    // was closed, which it does a moment after the close: those get a second to go.
    static std::vector<std::string> LeftInTheFolder() {
        const std::string resultFile = tally::ResultFileName();
        std::vector<std::string> left;
        for (int look = 0; look < 10; ++look) {
            left.clear();
            bool onlyFuseHidden = true;
            for (const auto& entry : std::filesystem::directory_iterator(".")) {
                const std::string name = entry.path().filename().string();
                if (name != "data.txt" && name != resultFile &&
                    !(name.starts_with("PC-") && name.ends_with(".ans"))) {
                    left.push_back(name);
                    onlyFuseHidden = onlyFuseHidden && name.starts_with(".fuse_hidden");
                }
            }
            if (left.empty() || !onlyFuseHidden) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return left;
    }

    void Report(std::uint64_t seed, double seconds) const {
        std::cout << "[ figures  ] sends "
                  << Count(Fate::Replaced) + Count(Fate::CountedAndDeleted) +
                         Count(Fate::ThereAtTheEnd)
                  << " (replaced " << Count(Fate::Replaced) << ", counted and deleted "
                  << Count(Fate::CountedAndDeleted) << ", there at the end "
                  << Count(Fate::ThereAtTheEnd) << "), teacher rounds " << rounds_
                  << ", deletions raced by a send after their listing " << raced_
                  << " (files kept as newer than listed " << keptAsNewer_ << "), errors " << errors_
                  << ", seed " << seed << ", " << seconds << " s" << std::endl;
    }

    int Errors() const { return errors_; }
    int Deleted() const { return Count(Fate::CountedAndDeleted); }
    int Raced() const { return raced_; }
    int Landed() const {
        int landed = 0;
        for (const Pupil& pupil : pupils_) {
            landed += pupil.Landed;
        }
        return landed;
    }

    void Fail(const std::string& message) {
        std::unique_lock lock(mutex_);
        FailLocked(message);
    }

  private:
    void TeacherOnce(tally::TallyTables& tables) {
        ++rounds_;
        const std::string round = "round " + std::to_string(rounds_) + ": ";
        std::vector<tally::ListedAnswerFile> listed;
        std::vector<int> landedAtListing;
        std::map<int, int> counted;  // pupil: the send this round's tally counted
        tally::NoDisplay display;
        try {
            // Taken before the listing: a send landing while the listing reads the files may
            // or may not be the one listed.
            landedAtListing = LandedSends();
            listed = tally::ListAnswerFilesForDeletion();
            tally::RunTally(tables, display);
        } catch (const std::exception& error) {
            Fail(round + "the tally failed: " + Cp932ToUtf8(questionnaire::ErrorText(error)));
            return;
        }
        for (const tally::AnswerRow& row : tables.AnswerTable) {
            const auto found = sends_.ByRow.find(row);
            if (found == sends_.ByRow.end()) {
                Fail(round + "the tally counted no whole send (" + Cp932ToUtf8(row[1]) + ")");
                continue;
            }
            const Send send = found->second;
            if (!counted.emplace(send.Pupil, send.Number).second) {
                Fail(round + "the tally counted " + PupilName(send.Pupil) + " twice");
            }
            int& latest = latestCounted_[send.Pupil];
            if (send.Number < latest) {
                Fail(round + "the tally went back from " + PupilName(send.Pupil) + "'s send " +
                     std::to_string(latest + 1) + " to " + std::to_string(send.Number + 1));
            }
            latest = std::max(latest, send.Number);
        }
        std::this_thread::sleep_for(kLookingAtTheTally);
        for (const tally::ListedAnswerFile& file : listed) {
            DeleteOne(file, counted, landedAtListing, round);
        }
    }

    std::vector<int> LandedSends() {
        std::unique_lock lock(mutex_);
        std::vector<int> landed;
        for (const Pupil& pupil : pupils_) {
            landed.push_back(pupil.Landed);
        }
        return landed;
    }

    // Deletes one listed file while its pupil is held back from sending, and checks what went.
    void DeleteOne(const tally::ListedAnswerFile& file, const std::map<int, int>& counted,
                   const std::vector<int>& landedAtListing, const std::string& round) {
        int p = -1;
        for (int q = 0; q < kPupils; ++q) {
            if (file.Name == questionnaire::AnswerFileName(PupilName(q))) {
                p = q;
            }
        }
        if (p < 0) {
            Fail(round + "the deletion listed " + file.Name + ", which no pupil sends");
            return;
        }
        Pupil& pupil = pupils_[static_cast<std::size_t>(p)];
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait_for(lock, std::chrono::seconds(60),
                                   [&pupil] { return !pupil.Sending; })) {
                FailLocked(round + PupilName(p) + "'s send did not land within 60 s");
                return;
            }
            pupil.HeldBack = true;
        }
        std::optional<std::string> before;
        std::optional<std::string> after;
        std::string failure;
        try {
            before = stress::BytesOf(file.Name);
            tally::DeleteListedAnswerFiles({file});
            after = stress::BytesOf(file.Name);
        } catch (const std::exception& error) {
            failure = Cp932ToUtf8(questionnaire::ErrorText(error));
        }
        std::unique_lock lock(mutex_);
        pupil.HeldBack = false;
        changed_.notify_all();
        const bool sentSinceTheListing =
            pupil.Landed > landedAtListing[static_cast<std::size_t>(p)];
        raced_ += sentSinceTheListing ? 1 : 0;
        if (!failure.empty()) {
            FailLocked(round + "reading " + file.Name + " around its deletion failed: " + failure);
            return;
        }
        // The send the folder holds for this pupil as far as the pupils' side knows; -1: none.
        const int inFolder = pupil.InFolder.value_or(-1);
        const std::optional<Send> beforeSend = before ? SendOf(*before) : std::nullopt;
        if (inFolder < 0 ? before.has_value() : beforeSend != Send{p, inFolder}) {
            FailLocked(round + file.Name + " shows " + Describe(before) +
                       " to the teacher before the deletion, where the pupil's last send is " +
                       (inFolder < 0 ? std::string("deleted") : std::to_string(inFolder + 1)));
            return;
        }
        if (after) {
            if (after != before) {
                FailLocked(round + file.Name + " changed as it was deleted, with no pupil sending");
            } else if (!sentSinceTheListing) {
                FailLocked(round + file.Name + " was listed and sent by nobody since, yet kept");
            } else if (counted.contains(p) && counted.at(p) < inFolder) {
                ++keptAsNewer_;
            }
            return;
        }
        if (inFolder < 0) {
            return;
        }
        const auto tallied = counted.find(p);
        if (tallied == counted.end() || tallied->second != inFolder) {
            FailLocked(round + PupilName(p) + "'s send " + std::to_string(inFolder + 1) +
                       " was deleted without being counted (the tally before the deletion " +
                       (tallied == counted.end()
                            ? std::string("counted none of its sends")
                            : "counted send " + std::to_string(tallied->second + 1)) +
                       "): an answer lost");
        }
        fates_[static_cast<std::size_t>(p)][static_cast<std::size_t>(inFolder)] =
            Fate::CountedAndDeleted;
        pupil.InFolder.reset();
    }

    bool PupilsDone() {
        std::unique_lock lock(mutex_);
        return pupilsDone_;
    }

    std::optional<Send> SendOf(const std::string& bytes) const {
        const auto found = sends_.ByFileBytes.find(bytes);
        return found == sends_.ByFileBytes.end() ? std::nullopt
                                                 : std::optional<Send>(found->second);
    }

    std::string Describe(const std::optional<std::string>& bytes) const {
        if (!bytes) {
            return "no file";
        }
        const std::optional<Send> send = SendOf(*bytes);
        return send ? PupilName(send->Pupil) + "'s send " + std::to_string(send->Number + 1)
                    : "no whole send (" + std::to_string(bytes->size()) + " bytes)";
    }

    const questionnaire::AnswerSheet& SheetOf(Send send) {
        auto [place, added] = sheets_.try_emplace(send);
        if (added) {
            place->second =
                stress::SubmittedSheet(definition_, PupilName(send.Pupil), send.Number, seed_);
        }
        return place->second;
    }

    std::chrono::milliseconds Pause() {
        std::uniform_int_distribution<int> pause(static_cast<int>(kShortestPause.count()),
                                                 static_cast<int>(kLongestPause.count()));
        return std::chrono::milliseconds(pause(random_));
    }

    int Count(Fate fate) const {
        int count = 0;
        for (const std::vector<Fate>& pupil : fates_) {
            count += static_cast<int>(std::count(pupil.begin(), pupil.end(), fate));
        }
        return count;
    }

    void FailLocked(const std::string& message) {
        // The first few tell the story; the count tells the rest.
        if (++errors_ <= 12) {
            ADD_FAILURE() << message;
        }
    }

    const ClassSends& sends_;
    const questionnaire::QuestionnaireDefinition& definition_;
    const std::uint64_t seed_;
    std::mt19937_64 random_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Pupil> pupils_;
    std::vector<std::vector<Fate>> fates_;
    std::map<Send, questionnaire::AnswerSheet> sheets_;
    std::map<int, int> latestCounted_;
    bool pupilsDone_ = false;
    int rounds_ = 0;
    int raced_ = 0;
    int keptAsNewer_ = 0;
    int errors_ = 0;
};

TEST(Classroom, EverySendIsCountedBeforeItsDeletionOrStaysWhilePupilsSendAndTheTeacherDeletes) {
    // A writer that died must not take the test with it when it is asked to send again.
    ::signal(SIGPIPE, SIG_IGN);
    const Clock::time_point started = Clock::now();
    const stress::StressRoom room;  // the pupils' view of the folder is the working folder
    const ClassSends sends(room.Definition, room.Seed);
    ASSERT_EQ(sends.ByFileBytes.size(), std::size_t{kPupils * kSends})
        << "two sends would write the same file";
    Classroom classroom(sends, room.Definition, room.Seed);

    // The writers start in the pupils' view and stay there; the teacher works in its own.
    stress::PacedWriters writers;
    for (int p = 0; p < kPupils; ++p) {
        ASSERT_EQ(writers.Start(PupilName(p), kSends, room.Seed), 0);
    }
    const test_support::WorkingFolderScope teachersView(room.Folder.OtherView());
    tally::TallyTables tables;
    tally::FillFromDefinition(tables, room.Definition);

    std::thread pupils([&] { classroom.RunPupils(writers, started + kDeadline); });
    classroom.RunTeacher(tables);
    pupils.join();
    const int clean = writers.FinishAll();
    if (clean != kPupils) {
        classroom.Fail(std::to_string(kPupils - clean) + " pupils' writers did not end cleanly");
    }
    classroom.CheckTheEnd(tables);

    classroom.Report(room.Seed, std::chrono::duration<double>(Clock::now() - started).count());
    EXPECT_EQ(classroom.Landed(), kPupils * kSends);
    EXPECT_EQ(classroom.Errors(), 0);
    // The class must really have raced the teacher: answers counted and deleted, and sends
    // landing between a deletion's listing and its deletion of the file.
    EXPECT_GT(classroom.Deleted(), 0) << "the teacher never deleted a counted answer";
    EXPECT_GT(classroom.Raced(), 0)
        << "no send landed between a deletion's listing and its deletion; nothing was raced";
}

}  // namespace
