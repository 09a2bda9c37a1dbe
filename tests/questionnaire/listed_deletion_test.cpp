// Deleting a listed file on POSIX: the file is renamed aside, checked there and removed, or put
// back without replacing what has taken its name meanwhile; the newest file under the name
// always stays. This program replaces the C library's rename, to let a pupil's resubmit land
// while the file is aside, and renameat2 and link, to act as file systems without them.
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "questionnaire/platform/platform.h"
#include "support/test_support.h"

namespace {

std::function<void()> whileAside;  // runs once, right after a file is renamed aside
int renameat2Error = 0;            // what renameat2 fails with; 0: it works
int linkError = 0;                 // what link fails with; 0: it works

bool IsTemporaryName(std::string_view name) {
    return name.size() > 4 && name.front() == '.' && name.substr(name.size() - 4) == ".tmp";
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    const int result = static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
    if (result == 0 && IsTemporaryName(to) && !IsTemporaryName(from) && whileAside) {
        const int error = errno;
        std::exchange(whileAside, nullptr)();
        errno = error;
    }
    return result;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) {
    if (renameat2Error != 0) {
        errno = renameat2Error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

extern "C" int link(const char* from, const char* to) {
    if (linkError != 0) {
        errno = linkError;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace {

namespace platform = questionnaire::platform;

std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(ListedDeletion, TheNewestFileUnderTheNameAlwaysStays) {
    struct Case {
        const char* What;
        bool ReplacedAfterListing;  // "second" written under the name after the listing
        bool ResubmitWhileAside;    // "third" written under the name while a file is aside
        int Renameat2Error;
        int LinkError;
        const char* Stays;  // what the name holds in the end; nullptr: nothing
    };
    const std::vector<Case> cases = {
        {"the listed file", false, false, 0, 0, nullptr},
        {"a resubmit while the listed file is aside", false, true, 0, 0, "third"},
        {"a resubmit after the listing", true, false, 0, 0, "second"},
        {"a resubmit after the listing, another while aside", true, true, 0, 0, "third"},
        {"no renameat2: a resubmit after the listing", true, false, EINVAL, 0, "second"},
        {"no renameat2: another while aside", true, true, ENOSYS, 0, "third"},
        {"no renameat2, no links: a resubmit after the listing", true, false, EINVAL, EPERM,
         "second"},
        {"no renameat2, no links: another while aside", true, true, EINVAL, EPERM, "third"},
    };
    for (const Case& test : cases) {
        test_support::TemporaryWorkingFolder folder;
        platform::ReplaceFileAtomically("PC-07.ans", "first");
        const auto listed = platform::IdentityOfPlainFile("PC-07.ans");
        ASSERT_TRUE(listed.has_value());
        if (test.ReplacedAfterListing) {
            platform::ReplaceFileAtomically("PC-07.ans", "second");
        }
        if (test.ResubmitWhileAside) {
            whileAside = [] { platform::ReplaceFileAtomically("PC-07.ans", "third"); };
        }
        renameat2Error = test.Renameat2Error;
        linkError = test.LinkError;

        const bool deleted = platform::DeleteListedFile("PC-07.ans", *listed);

        renameat2Error = 0;
        linkError = 0;
        EXPECT_FALSE(static_cast<bool>(whileAside)) << test.What << ": no file was renamed aside";
        whileAside = nullptr;
        EXPECT_EQ(deleted, !test.ReplacedAfterListing) << test.What;
        // Nothing stays aside.
        const std::vector<std::string> expected = test.Stays == nullptr
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>{"PC-07.ans"};
        EXPECT_EQ(FolderNames(), expected) << test.What;
        if (test.Stays != nullptr && std::filesystem::exists("PC-07.ans")) {
            EXPECT_EQ(test_support::ReadBytes("PC-07.ans"), test.Stays) << test.What;
        }
    }
}

}  // namespace
