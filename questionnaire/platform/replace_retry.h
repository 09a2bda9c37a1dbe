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
};

// POSIX: a network mount may refuse a moment longer what a reader or the process itself just let
// go: FUSE closes its server's handle of a file only after close() has returned, and Samba
// refuses to rename over a file open there (EBUSY, or EEXIST). About two seconds.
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
};

// Replaces through calls.MoveOnce, tried again while retry lets its failure pass. Throws IoError
// with the code of the last failure; an "access denied" of a target another program holds open is
// reported as what it is, a sharing violation, not as a question of permissions.
void ReplaceRetried(const ReplaceRetry& retry, const ReplaceCalls& calls);

}  // namespace questionnaire::platform
