// How the replace of a file that something holds up for a moment is tried again, and how a file
// another program holds open is reported. The rule is written once, in platform_rules.cpp, over
// one attempt of the system's rename; each system says which of its failures pass. Internal to
// the platform layer; the tests include it to run the rule over attempts of their own.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace questionnaire::platform {

// Which failures of a system's replace are tried again, and how often.
struct ReplaceRetry {
    // The failures, in the system's own numbering (errno on POSIX), that a reader or the system
    // itself clears within moments.
    std::vector<int> PassingFailures;
    // Attempts in all, and the pause after each failed one but the last.
    int Attempts = 1;
    std::chrono::milliseconds Pause{0};
    // Windows refuses to replace a read-only file: a refusal then lasts, whatever it says.
    bool ReadOnlyTargetRefuses = false;
    // Lasting failures that mean another program holds the target open: reported as such, 32.
    std::vector<int> HeldOpenFailures;
    // Refusals after which the target may be a deletion still pending: the attempts that follow
    // rename only onto a free name, never onto that deletion, whose end takes the new file along.
    std::vector<int> PendingDeletionFailures;
    // What a rename onto a free name fails with when the name is taken.
    std::vector<int> NameTakenFailures;
    // Failures of a rename that a stalled server may have done all the same: the target is
    // checked for the new file after each of them.
    std::vector<int> StalledRenameFailures;
};

// POSIX: a network mount may refuse a moment longer what a reader or the process itself just let
// go: FUSE closes its server's handle of a file only after close() has returned, and Samba
// refuses to rename over a file open there (EBUSY, or EEXIST, which smbnetfs gives for a file
// held open). About two seconds. Linux cifs answers a replace refused because the target is open
// on the same mount (EACCES) by deleting the target, which goes once that handle closes, and a
// rename onto a name whose deletion is pending returns 0 and vanishes with it: after EACCES, or
// onto a pending deletion, the new file waits for a free name. A stalled smbnetfs rename may
// fail with ENOENT once the server has done it.
extern const ReplaceRetry kPosixReplaceRetry;

// Windows: a reader that has the target open with delete sharing does not block the replace;
// other sharing conflicts (access denied, sharing and lock violations) are short-lived. About two
// seconds.
extern const ReplaceRetry kWindowsReplaceRetry;

// A failed attempt: the failure in the system's own numbering, and the Windows code of the same
// meaning it is reported with (the same number on Windows).
struct AttemptFailure {
    int SystemError = 0;
    int Code = 0;
};

// What one replace is made of: each call makes one attempt or one examination.
struct ReplaceCalls {
    // Renames the new file over the target once: its failure, nothing when done. Throws IoError
    // when the rename is done but cannot be made durable.
    std::function<std::optional<AttemptFailure>()> MoveOnce;
    std::function<bool()> TargetIsReadOnly;
    // Whether another program holds the target open so that it can be neither deleted nor
    // replaced, as a spreadsheet holds the file it shows.
    std::function<bool()> TargetHeldOpenElsewhere;
    std::function<void(std::chrono::milliseconds)> Pause;
    // Renames the new file under the target's name only while that name is free, once.
    std::function<std::optional<AttemptFailure>()> MoveOntoFreeNameOnce;
    // Whether the target's name is held by a deletion still pending (its file open elsewhere).
    std::function<bool()> TargetDeletionPending;
    // Whether the target holds the new file's bytes.
    std::function<bool()> TargetHoldsNewFile;
};

// Replaces through calls.MoveOnce, tried again while retry lets its failure pass; onto a free name
// only (calls.MoveOntoFreeNameOnce) while the target may be a pending deletion. Done when a
// stalled rename has put the new file in place after all. Throws IoError with the code of the
// last failure (of the refusal, when the name never came free); an "access denied" of a target
// another program holds open, or a pending deletion, is reported as what it is, a sharing
// violation, not as a question of permissions.
void ReplaceRetried(const ReplaceRetry& retry, const ReplaceCalls& calls);

}  // namespace questionnaire::platform
