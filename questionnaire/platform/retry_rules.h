// Every wait of the programs for a file or a share that holds them up for a moment, with its
// bounds, each written once, here: what is tried again, how often, how far apart, and why.
#pragma once

#include <chrono>

namespace questionnaire::platform {

// Attempts in all, and the pause after each failed one but the last.
struct RetryBound {
    int Attempts = 1;
    std::chrono::milliseconds Pause{0};
};

// A replace of an answer file or the result file (replace_retry.h says which failures pass):
// POSIX, a network mount refusing a moment longer what a reader just let go, or a deletion
// pending there; Windows, a reader's sharing conflict. About two seconds on both.
inline constexpr RetryBound kPosixReplaceTries{200, std::chrono::milliseconds(10)};
inline constexpr RetryBound kWindowsReplaceTries{41, std::chrono::milliseconds(50)};

// POSIX: a deletion's move aside or removal of a listed file that a network mount refuses
// (EBUSY) while its server still has the file open. About 0.2 s.
inline constexpr RetryBound kHeldUpDeletionTries{20, std::chrono::milliseconds(10)};

// The tally: a file just listed that is missing a moment while a pupil's send replaces it
// (Samba through smbnetfs) is looked for again. About half a second.
inline constexpr RetryBound kListedFileLookAgain{25, std::chrono::milliseconds(20)};

// The tally: a file replaced between its opening and its reading (ESTALE on kernel NFS) is
// opened again by name and read from its start.
inline constexpr RetryBound kStaleReadTries{10, std::chrono::milliseconds(20)};

// The tally lists the folder twice this far apart: smbnetfs replaces a file by removing the old
// one and then renaming the new one, and a listing between the two lacks that pupil.
inline constexpr std::chrono::milliseconds kSecondListingAfter{20};

}  // namespace questionnaire::platform
