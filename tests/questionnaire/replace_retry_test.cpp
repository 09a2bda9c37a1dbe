// The rule of a replace that something holds up, run over attempts that fail as each system's
// rename does: which failures are tried again, how often and how long apart, when a read-only
// target ends the retry, and that a file another program holds open is reported as held open.
// Both systems' rules run on either system.
#include "questionnaire/platform/replace_retry.h"
#include "questionnaire/platform/retry_rules.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "questionnaire/errors.h"

namespace {

namespace platform = questionnaire::platform;
namespace code = questionnaire::system_error_code;
using platform::AttemptFailure;
using std::chrono::milliseconds;

constexpr int kFileNotFound = code::FileNotFound;
constexpr int kAccessDenied = code::AccessDenied;
constexpr int kSharingViolation = code::SharingViolation;
constexpr int kLockViolation = code::LockViolation;
constexpr int kDiskFull = code::DiskFull;

struct ReplaceCase {
    const char* Name;
    const platform::ReplaceRetry& Retry;
    AttemptFailure Failure;  // what every failing attempt fails with
    int FailingAttempts;     // before one that works; more than any retry makes: it never works
    bool TargetReadOnly;
    bool TargetHeldOpen;
    int ExpectedAttempts;
    std::optional<int> ExpectedCode;  // what the replace throws; nothing: it is done
};

constexpr int kNeverWorks = 1000;
constexpr int kPosixAttempts = platform::kPosixReplaceTries.Attempts;
constexpr int kWindowsAttempts = platform::kWindowsReplaceTries.Attempts;

const AttemptFailure kEbusy{EBUSY, kSharingViolation};
const AttemptFailure kEexist{EEXIST, 80};  // ERROR_FILE_EXISTS, what EEXIST is numbered
const AttemptFailure kEtxtbsy{ETXTBSY, kSharingViolation};
const AttemptFailure kEacces{EACCES, kAccessDenied};
const AttemptFailure kWindowsAccessDenied{kAccessDenied, kAccessDenied};
const AttemptFailure kWindowsSharingViolation{kSharingViolation, kSharingViolation};
const AttemptFailure kWindowsLockViolation{kLockViolation, kLockViolation};
const AttemptFailure kWindowsFileNotFound{kFileNotFound, kFileNotFound};
const AttemptFailure kWindowsDiskFull{kDiskFull, kDiskFull};

TEST(ReplaceRetry, HeldUpReplacesAreTriedAgainAndAFileHeldOpenIsReportedAsHeldOpen) {
    const platform::ReplaceRetry& posix = platform::kPosixReplaceRetry;
    const platform::ReplaceRetry& windows = platform::kWindowsReplaceRetry;
    const ReplaceCase cases[] = {
        // POSIX: a network mount's EBUSY or EEXIST passes, as often as the bound allows.
        {"POSIX, EBUSY for a moment", posix, kEbusy, 3, false, false, 4, std::nullopt},
        {"POSIX, EBUSY that lasts", posix, kEbusy, kNeverWorks, false, false, kPosixAttempts,
         kSharingViolation},
        // smbnetfs refuses to replace a file held open with EEXIST: held open, as on Windows.
        {"POSIX, EEXIST that lasts", posix, kEexist, kNeverWorks, false, false, kPosixAttempts,
         kSharingViolation},
        {"POSIX, EBUSY of a read-only target", posix, kEbusy, 5, true, false, 6, std::nullopt},
        // The system's own failure decides, not the code it is reported with.
        {"POSIX, ETXTBSY", posix, kEtxtbsy, kNeverWorks, false, false, 1, kSharingViolation},
        // EACCES waits for a free name: see the table of a cifs mount's names below.
        // Windows: access denied, sharing and lock violations pass, as often as the bound allows.
        {"Windows, access denied for a moment", windows, kWindowsAccessDenied, 2, false, false, 3,
         std::nullopt},
        {"Windows, access denied that lasts", windows, kWindowsAccessDenied, kNeverWorks, false,
         false, kWindowsAttempts, kAccessDenied},
        {"Windows, a file held open", windows, kWindowsAccessDenied, kNeverWorks, false, true,
         kWindowsAttempts, kSharingViolation},
        {"Windows, a sharing violation that lasts", windows, kWindowsSharingViolation, kNeverWorks,
         false, false, kWindowsAttempts, kSharingViolation},
        {"Windows, a lock violation that lasts", windows, kWindowsLockViolation, kNeverWorks, false,
         false, kWindowsAttempts, kLockViolation},
        // A read-only target refuses for good.
        {"Windows, a read-only target", windows, kWindowsAccessDenied, kNeverWorks, true, false, 1,
         kAccessDenied},
        {"Windows, a read-only target held open", windows, kWindowsAccessDenied, kNeverWorks, true,
         true, 1, kSharingViolation},
        {"Windows, a sharing violation of a read-only target", windows, kWindowsSharingViolation,
         kNeverWorks, true, false, 1, kSharingViolation},
        // Anything else fails at once, as it is, held open or not.
        {"Windows, file not found", windows, kWindowsFileNotFound, kNeverWorks, false, true, 1,
         kFileNotFound},
        {"Windows, disk full", windows, kWindowsDiskFull, kNeverWorks, false, false, 1, kDiskFull},
    };
    for (const ReplaceCase& test : cases) {
        int attempts = 0;
        std::vector<milliseconds> pauses;
        const platform::ReplaceCalls calls{
            [&]() -> std::optional<AttemptFailure> {
                return ++attempts <= test.FailingAttempts ? std::optional(test.Failure)
                                                          : std::nullopt;
            },
            [&] { return test.TargetReadOnly; },
            [&] { return test.TargetHeldOpen; },
            [&](milliseconds pause) { pauses.push_back(pause); },
            [&]() -> std::optional<AttemptFailure> {
                ADD_FAILURE() << test.Name << ": renamed onto a free name only";
                return std::nullopt;
            },
            [] { return false; },
            [] { return false; },
        };
        std::optional<int> thrown;
        try {
            platform::ReplaceRetried(test.Retry, calls);
        } catch (const questionnaire::IoError& error) {
            thrown = error.SystemCode();
        }
        EXPECT_EQ(thrown, test.ExpectedCode) << test.Name;
        EXPECT_EQ(attempts, test.ExpectedAttempts) << test.Name;
        // A pause of the bound after every failed attempt but the last.
        const milliseconds pause = &test.Retry == &posix ? platform::kPosixReplaceTries.Pause
                                                         : platform::kWindowsReplaceTries.Pause;
        const auto expectedPauses = static_cast<std::size_t>(test.ExpectedAttempts - 1);
        EXPECT_EQ(pauses, std::vector<milliseconds>(expectedPauses, pause)) << test.Name;
    }
}

// A name on a Linux cifs mount, as its replace meets it: the old file, or a deletion pending
// while a handle holds the file open (cifs deletes a target it could not replace because that
// file is open on the same mount; a rename onto such a name returns 0, and the file it put there
// goes when the handle closes), or a free name, or the new file. Each pause is a moment in which
// a holder may close, and a stalled server finish its rename.
struct CifsName {
    enum class Holds { OldFile, PendingDeletion, Nothing, NewFile } Now = Holds::OldFile;
    int HeldForPauses = 0;              // how long the handle on the file stays open
    bool RefusesWithoutHolder = false;  // EACCES of the old file that no handle explains
    int StalledRenamePauses = -1;       // -1: the rename answers; else done after as many pauses
    bool NewFileVanishes = false;       // the new file lies under a pending deletion

    std::optional<AttemptFailure> Move() {
        if (StalledRenamePauses >= 0) {
            return kEnoent;
        }
        if (Now == Holds::OldFile && (HeldForPauses > 0 || RefusesWithoutHolder)) {
            if (!RefusesWithoutHolder) {
                Now = Holds::PendingDeletion;  // cifs's answer to its own refusal
            }
            return kEacces;
        }
        NewFileVanishes = Now == Holds::PendingDeletion;
        Now = Holds::NewFile;
        return std::nullopt;
    }
    std::optional<AttemptFailure> MoveOntoFreeName() {
        if (Now != Holds::Nothing) {
            return kEexistOfATakenName;
        }
        Now = Holds::NewFile;
        return std::nullopt;
    }
    void Pause() {
        if (StalledRenamePauses > 0 && --StalledRenamePauses == 0) {
            Now = Holds::NewFile;
            StalledRenamePauses = -1;
        }
        if (HeldForPauses > 0 && --HeldForPauses == 0) {
            if (Now == Holds::PendingDeletion || NewFileVanishes) {
                Now = Holds::Nothing;
                NewFileVanishes = false;
            }
        }
    }
    static constexpr AttemptFailure kEnoent{ENOENT, kFileNotFound};
    static constexpr AttemptFailure kEexistOfATakenName{EEXIST, 80};
};

TEST(ReplaceRetry, NoRefusedOrStalledReplaceCostsTheOldAnswerOrReportsANewOneThatVanishes) {
    struct Case {
        const char* Name;
        CifsName Target;
        std::optional<int> ExpectedCode;  // nothing: the new file is there to stay
    };
    using Holds = CifsName::Holds;
    const Case cases[] = {
        {"refused while the pupil's own mount holds the old file a moment",
         {Holds::OldFile, 3},
         std::nullopt},
        {"refused while that handle stays open", {Holds::OldFile, kNeverWorks}, kSharingViolation},
        {"onto a deletion pending a moment", {Holds::PendingDeletion, 3}, std::nullopt},
        {"onto a deletion pending for good",
         {Holds::PendingDeletion, kNeverWorks},
         kSharingViolation},
        {"refused for want of permission", {Holds::OldFile, 0, true}, kAccessDenied},
        {"a stalled rename the server has done", {Holds::NewFile, 0, false, 0}, std::nullopt},
        {"a stalled rename the server does later", {Holds::Nothing, 0, false, 5}, std::nullopt},
        {"a rename whose file is gone", {Holds::Nothing, 0, false, kNeverWorks}, kFileNotFound},
    };
    for (const Case& test : cases) {
        CifsName target = test.Target;
        const platform::ReplaceCalls calls{
            [&] { return target.Move(); },
            [] { return false; },
            [] { return false; },
            [&](milliseconds) { target.Pause(); },
            [&] { return target.MoveOntoFreeName(); },
            [&] { return target.Now == Holds::PendingDeletion; },
            [&] { return target.Now == Holds::NewFile; },
        };
        std::optional<int> thrown;
        try {
            platform::ReplaceRetried(platform::kPosixReplaceRetry, calls);
        } catch (const questionnaire::IoError& error) {
            thrown = error.SystemCode();
        }
        EXPECT_EQ(thrown, test.ExpectedCode) << test.Name;
        if (!test.ExpectedCode) {
            // In place, and staying once every handle has closed.
            for (int pause = 0; pause < 1000 && target.HeldForPauses > 0; ++pause) {
                target.Pause();
            }
            EXPECT_EQ(target.Now, Holds::NewFile) << test.Name;
        }
    }
}

}  // namespace
