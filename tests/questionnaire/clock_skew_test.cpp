// Another computer's leftover temporary file is aged on the shared folder's own clock, never on
// this computer's: a computer whose clock runs ahead must not take a file still being written
// for an abandoned one, nor one whose clock runs behind keep an abandoned file for ever.
// This program replaces the C library's clocks to run this computer's clock ahead or behind
// the folder's (the file system's times keep the kernel's clock).
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "questionnaire/platform/platform.h"
#include "questionnaire/platform/temporary_files.h"
#include "support/test_support.h"

namespace {

std::int64_t clockSkewSeconds = 0;  // how far this computer's clock runs ahead of the folder's

}  // namespace

extern "C" int clock_gettime(clockid_t clock, struct timespec* now) {
    const int result = static_cast<int>(::syscall(SYS_clock_gettime, clock, now));
    if (result == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)) {
        now->tv_sec += clockSkewSeconds;
    }
    return result;
}

extern "C" time_t time(time_t* result) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (result != nullptr) {
        *result = now.tv_sec;
    }
    return now.tv_sec;
}

namespace {

namespace fs = std::filesystem;
namespace platform = questionnaire::platform;

// Moves a file's modification time by the given number of seconds.
void ShiftModified(const std::string& name, std::int64_t seconds) {
    fs::last_write_time(name, fs::last_write_time(name) + std::chrono::seconds(seconds));
}

TEST(ClockSkew, LeftoversOfOtherComputersAreAgedOnTheFoldersClock) {
    constexpr std::int64_t kTwoHours = 2 * 60 * 60;
    for (const std::int64_t skew : {kTwoHours, -kTwoHours}) {
        test_support::TemporaryWorkingFolder folder;
        const std::uint32_t otherComputer = platform::ThisComputerTag() ^ 1;
        const auto leftover = [otherComputer](std::uint64_t unique) {
            return platform::TemporaryFileName("PC-07.ans", {otherComputer, 4321}, unique);
        };
        // Being written right now; written an hour and two minutes ago; and stamped two hours
        // ahead of the folder by a computer whose clock runs ahead.
        const std::string writing = leftover(1);
        const std::string abandoned = leftover(2);
        const std::string ahead = leftover(3);
        for (const std::string& name : {writing, abandoned, ahead}) {
            test_support::WriteBytes(name, "half");
        }
        ShiftModified(abandoned, -(platform::kAbandonedAfterSeconds + 120));
        ShiftModified(ahead, kTwoHours);

        clockSkewSeconds = skew;
        platform::ReplaceFileAtomically("PC-07.ans", "new");
        clockSkewSeconds = 0;

        EXPECT_TRUE(fs::exists(writing)) << "clock skew " << skew << " s";
        EXPECT_FALSE(fs::exists(abandoned)) << "clock skew " << skew << " s";
        EXPECT_TRUE(fs::exists(ahead)) << "clock skew " << skew << " s";
        EXPECT_EQ(test_support::ReadBytes("PC-07.ans"), "new");
    }
}

}  // namespace
