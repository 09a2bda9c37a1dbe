// What network shares do to a tally and a deletion, shown through the C library calls this
// program replaces: a listing that fails (a stalled mount: EIO part-way), a file replaced
// between its opening and its reading (kernel NFS: ESTALE from fstat or read), and a listing
// taken while a send removes the old file before renaming the new one (smbnetfs: the name is
// missing from that one listing). A folder this thread may not list is a real one.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "questionnaire/definition.h"
#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "recording_display.h"
#include "support/test_support.h"
#include "tally/core/answer_listing.h"
#include "tally/core/result_file.h"
#include "tally/core/tally_run.h"

namespace {

// Calls that go through before the failures start, then calls that fail with ESTALE.
int fstatsBeforeStale = 0;
int fstatsToFailStale = 0;
int readsBeforeStale = 0;
int readsToFailStale = 0;
int entriesBeforeListingFails = -1;  // -1: no listing fails
std::string hiddenFromNextListing;   // a name the next listing does not show

// Whether this call is one of those that fail, counting it.
bool FailsStale(int& before, int& failing) {
    if (before > 0) {
        --before;
        return false;
    }
    if (failing > 0) {
        --failing;
        return true;
    }
    return false;
}

}  // namespace

extern "C" int fstat(int fd, struct stat* status) noexcept {
    if (FailsStale(fstatsBeforeStale, fstatsToFailStale)) {
        errno = ESTALE;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fstat, fd, status));
}

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
    if (FailsStale(readsBeforeStale, readsToFailStale)) {
        errno = ESTALE;
        return -1;
    }
    return ::syscall(SYS_read, fd, buffer, size);
}

extern "C" struct dirent* readdir(DIR* folder) {
    static const auto next =
        reinterpret_cast<struct dirent* (*)(DIR*)>(::dlsym(RTLD_NEXT, "readdir"));
    if (entriesBeforeListingFails == 0) {
        errno = EIO;
        return nullptr;
    }
    if (entriesBeforeListingFails > 0) {
        --entriesBeforeListingFails;
    }
    struct dirent* entry = next(folder);
    if (entry != nullptr && !hiddenFromNextListing.empty() &&
        hiddenFromNextListing == entry->d_name) {
        hiddenFromNextListing.clear();
        entry = next(folder);
    }
    return entry;
}

namespace {

namespace fs = std::filesystem;
using tally_test::RecordingDisplay;
using test_support::FailsWithSystemCode;
using test_support::SjisLines;

void WriteAnswerFile(const std::string& name, const std::vector<std::string>& utf8Lines) {
    test_support::WriteBytes(name, SjisLines(utf8Lines));
}

tally::TallyTables SeasonTables() {
    tally::TallyTables tables;
    tally::FillFromDefinition(tables, questionnaire::ParseQuestionnaireDefinition(SjisLines({
                                          "季節のアンケート",
                                          "",
                                          "",
                                          "[R]好きな季節は？",
                                          "春",
                                          "夏",
                                          "[T]感想",
                                      })));
    return tables;
}

// PC01 and PC03 chose spring, PC02 summer; each wrote a word.
void WriteThreePupils() {
    WriteAnswerFile("PC01.ans", {"PC01", "", "[Q1R]", "1", "0", "[Q2T]", "一", "[END]"});
    WriteAnswerFile("PC02.ans", {"PC02", "", "[Q1R]", "0", "1", "[Q2T]", "二", "[END]"});
    WriteAnswerFile("PC03.ans", {"PC03", "", "[Q1R]", "1", "0", "[Q2T]", "三", "[END]"});
}

const std::vector<std::string> kThreePupilsShown = [] {
    std::vector<std::string> calls = tally_test::RunStart();
    for (const std::string& call :
         {std::string("count 3"), RecordingDisplay::Refresh(1, {1, 0, 0, 0, 0}),
          RecordingDisplay::FreeText(2, "一"), RecordingDisplay::Refresh(1, {1, 1, 0, 0, 0}),
          RecordingDisplay::FreeText(2, "二"), RecordingDisplay::Refresh(1, {2, 1, 0, 0, 0}),
          RecordingDisplay::FreeText(2, "三")}) {
        calls.push_back(call);
    }
    return calls;
}();

std::string ResultFile() {
    return questionnaire::platform::ReadWholeFile(tally::ResultFileName());
}

std::vector<std::string> AnswerFilesOnDisk() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
        if (entry.path().extension() == ".ans") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A listing that fails is an error with the system's code: the tally shows and writes nothing,
// so the last result file stays, and the deletion removes nothing.
TEST(ShareFaults, AListingThatFailsIsAnErrorAndNothingIsWrittenOrRemoved) {
    struct Case {
        const char* What;
        int Code;
        std::function<void(const std::function<void()>&)> During;
    };
    const Case cases[] = {
        {"a folder this thread may not list", questionnaire::system_error_code::AccessDenied,
         [](const std::function<void()>& run) {
             const test_support::UnreadableFile unlistable(fs::current_path());
             run();
         }},
        {"a listing failing part-way (a stalled mount)", 1117,
         [](const std::function<void()>& run) {
             // ".", ".." and one answer file come; the next entry fails.
             entriesBeforeListingFails = 3;
             run();
             entriesBeforeListingFails = -1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        test_support::TemporaryWorkingFolder folder;
        WriteThreePupils();
        tally::TallyTables tables = SeasonTables();
        RecordingDisplay first;
        ASSERT_EQ(tally::RunTally(tables, first), 3u);
        const std::string lastResult = ResultFile();

        RecordingDisplay display;
        c.During([&] {
            EXPECT_THAT([&] { tally::RunTally(tables, display); }, FailsWithSystemCode(c.Code));
            EXPECT_THAT(tally::DeleteAnswerFiles, FailsWithSystemCode(c.Code));
        });
        EXPECT_TRUE(display.Calls.empty()) << display.Calls.size() << " calls";
        EXPECT_EQ(ResultFile(), lastResult);
        EXPECT_EQ(AnswerFilesOnDisk(),
                  (std::vector<std::string>{"PC01.ans", "PC02.ans", "PC03.ans"}));
    }
}

struct StaleCalls {
    int FstatsFirst = 0;
    int Fstats = 0;
    int ReadsFirst = 0;
    int Reads = 0;
};

// Arms the failures once the count is shown, when the files are about to be read, after a
// pupil's new send of PC02 (summer, "二") has replaced the first (spring, "古い").
void ReplacePC02AndArm(RecordingDisplay& display, StaleCalls calls) {
    WriteAnswerFile("PC02.ans", {"PC02", "", "[Q1R]", "1", "0", "[Q2T]", "古い", "[END]"});
    display.OnCountShown = [calls] {
        WriteAnswerFile("PC02.ans", {"PC02", "", "[Q1R]", "0", "1", "[Q2T]", "二", "[END]"});
        fstatsBeforeStale = calls.FstatsFirst;
        fstatsToFailStale = calls.Fstats;
        readsBeforeStale = calls.ReadsFirst;
        readsToFailStale = calls.Reads;
    };
}

void Disarm() {
    fstatsBeforeStale = fstatsToFailStale = readsBeforeStale = readsToFailStale = 0;
}

// The send is replaced between the tally's opening of PC02.ans and its reading: the tally opens
// it again by name and counts the send that is there, once.
TEST(ShareFaults, AFileReplacedBetweenItsOpeningAndItsReadingIsReadAgainFromTheNewSend) {
    // PC01 is read first: its opening makes one fstat, its reading two reads (its bytes, then
    // its end); PC02's come next.
    const struct {
        const char* What;
        StaleCalls Calls;
    } cases[] = {
        {"fstat at the opening (NFSv4.2)", {1, 1, 0, 0}},
        {"the first read (NFSv3)", {0, 0, 2, 1}},
        {"the read after the file's bytes", {0, 0, 3, 1}},
        {"several reads in a row", {0, 0, 2, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        test_support::TemporaryWorkingFolder folder;
        WriteThreePupils();
        tally::TallyTables tables = SeasonTables();
        RecordingDisplay display;
        ReplacePC02AndArm(display, c.Calls);
        std::size_t counted = 0;
        EXPECT_NO_THROW(counted = tally::RunTally(tables, display));
        const int staleLeft = fstatsToFailStale + readsToFailStale;
        Disarm();
        EXPECT_EQ(staleLeft, 0) << "the failure never came";
        EXPECT_EQ(counted, 3u);
        EXPECT_EQ(display.Calls, kThreePupilsShown);
        EXPECT_EQ(ResultFile(), tally::FormatResultFile(tables, 3));
        ASSERT_EQ(tables.AnswerTable.size(), 3u);
        EXPECT_EQ(questionnaire::platform::Cp932ToUtf8(
                      tables.AnswerTable[1][static_cast<std::size_t>(tally::AnswerSlot(2, 1))]),
                  "二");
    }
}

// The deletion's listing reads each file's identity: a file replaced under that reading is
// looked at again by name, so the listing holds the send that is there, and the deletion
// removes it; none of the listing fails.
TEST(ShareFaults, ADeletionsListingOfAFileReplacedUnderItsReadingHoldsTheNewSend) {
    const struct {
        const char* What;
        StaleCalls Calls;
    } cases[] = {
        {"fstat (NFSv4.2)", {1, 1, 0, 0}},
        {"the first read (NFSv3)", {0, 0, 1, 1}},
        {"several in a row", {0, 0, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        test_support::TemporaryWorkingFolder folder;
        WriteThreePupils();
        fstatsBeforeStale = c.Calls.FstatsFirst;
        fstatsToFailStale = c.Calls.Fstats;
        readsBeforeStale = c.Calls.ReadsFirst;
        readsToFailStale = c.Calls.Reads;
        std::vector<tally::ListedAnswerFile> listed;
        EXPECT_NO_THROW(listed = tally::ListAnswerFilesForDeletion());
        const int staleLeft = fstatsToFailStale + readsToFailStale;
        Disarm();
        EXPECT_EQ(staleLeft, 0) << "the failure never came";
        ASSERT_EQ(listed.size(), 3u);
        tally::DeleteListedAnswerFiles(listed);
        EXPECT_THAT(AnswerFilesOnDisk(), testing::IsEmpty());
    }
}

// A file that reads as stale however often it is opened again ends the run with the system's
// code, naming the file; what was read before it stays shown and no result file is written.
TEST(ShareFaults, AFileStaleEveryTimeEndsTheRunNamingIt) {
    test_support::TemporaryWorkingFolder folder;
    WriteThreePupils();
    tally::TallyTables tables = SeasonTables();
    RecordingDisplay display;
    ReplacePC02AndArm(display, {0, 0, 2, 1000});
    EXPECT_THAT([&] { tally::RunTally(tables, display); },
                testing::Throws<questionnaire::IoError>(
                    testing::AllOf(testing::Property(&questionnaire::IoError::SystemCode, 1006),
                                   test_support::NamesFile("PC02.ans"))));
    Disarm();
    EXPECT_EQ(display.Calls.back(), RecordingDisplay::FreeText(2, "一"));
    EXPECT_FALSE(fs::exists(tally::ResultFileName()));
}

// smbnetfs replaces a file by removing the old one and then renaming the new one: a listing
// between the two lacks the pupil, who is counted all the same, in the listing's order.
TEST(ShareFaults, APupilMissingFromOneListingWhileResendingIsCounted) {
    test_support::TemporaryWorkingFolder folder;
    WriteThreePupils();
    tally::TallyTables tables = SeasonTables();
    RecordingDisplay display;
    hiddenFromNextListing = "PC02.ans";
    std::size_t counted = 0;
    EXPECT_NO_THROW(counted = tally::RunTally(tables, display));
    const bool hidden = hiddenFromNextListing.empty();
    hiddenFromNextListing.clear();
    EXPECT_TRUE(hidden) << "no listing came to PC02.ans";
    EXPECT_EQ(counted, 3u);
    EXPECT_EQ(display.Calls, kThreePupilsShown);
}

}  // namespace
