// Deleting a listed file on POSIX: the file is renamed aside, checked there and removed, or put
// back without replacing what has taken its name meanwhile; the newest file under the name
// always stays. This program replaces the C library's rename, to let a pupil's resubmit land
// while the file is aside and to refuse renames for a moment as a network mount may, renameat2
// and link, to act as file systems without them, and lstat and open, to let a resubmit land
// the moment a put-back without either has looked at the name.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "questionnaire/errors.h"
#include "questionnaire/platform/platform.h"
#include "support/test_support.h"

namespace {

// Run once each, right before and right after a file is renamed aside.
std::function<void()> beforeAside;
std::function<void()> whileAside;
// Run once right after the first lstat or open of the listed name that follows a refused link:
// a put-back without renameat2 and links looking at the name, or creating it.
std::function<void()> asPutBack;
bool linkRefused = false;
int movedAside = 0;      // files renamed aside
int renameat2Error = 0;  // what renameat2 fails with; 0: it works
int linkError = 0;       // what link fails with; 0: it works
int refusedRenames = 0;  // how many renames fail with renameRefusal before one works
int renameRefusal = 0;

bool IsTemporaryName(std::string_view name) {
    return name.size() > 4 && name.front() == '.' && name.substr(name.size() - 4) == ".tmp";
}

void RunOnce(std::function<void()>& hook) {
    if (hook) {
        const int error = errno;
        std::exchange(hook, nullptr)();
        errno = error;
    }
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    if (refusedRenames > 0) {
        --refusedRenames;
        errno = renameRefusal;
        return -1;
    }
    const bool aside = IsTemporaryName(to) && !IsTemporaryName(from);
    if (aside) {
        ++movedAside;
        RunOnce(beforeAside);
    }
    const int result = static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
    if (result == 0 && aside) {
        RunOnce(whileAside);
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
        linkRefused = true;
        errno = linkError;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

namespace {

void AfterALookAtTheListedName(const char* path) {
    if (linkRefused && std::strcmp(path, "PC-07.ans") == 0) {
        linkRefused = false;
        RunOnce(asPutBack);
    }
}

}  // namespace

extern "C" int lstat(const char* path, struct stat* status) {
    const int result =
        static_cast<int>(::syscall(SYS_newfstatat, AT_FDCWD, path, status, AT_SYMLINK_NOFOLLOW));
    AfterALookAtTheListedName(path);
    return result;
}

extern "C" int open(const char* path, int flags, ...) {
    ::mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, ::mode_t);
        va_end(arguments);
    }
    const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
    AfterALookAtTheListedName(path);
    return fd;
}

namespace {

namespace platform = questionnaire::platform;

std::vector<std::string> FolderNames(const std::filesystem::path& folder = ".") {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(ListedDeletion, TheNewestFileUnderTheNameAlwaysStays) {
    enum class Resubmit { None, BeforeTheDeletion, BeforeMovedAside };
    struct Case {
        const char* What;
        Resubmit Second;       // when "second" is written under the name after the listing
        bool ThirdWhileAside;  // "third" written under the name while a file is aside
        bool ThirdAsPutBack;   // "third" written under the name as the put-back looks at it
        int Renameat2Error;
        int LinkError;
        const char* Stays;  // what the name holds in the end; nullptr: nothing
    };
    const std::vector<Case> cases = {
        {"the listed file", Resubmit::None, false, false, 0, 0, nullptr},
        {"a resubmit while the listed file is aside", Resubmit::None, true, false, 0, 0, "third"},
        {"a resubmit before the deletion", Resubmit::BeforeTheDeletion, false, false, 0, 0,
         "second"},
        {"a resubmit as the file is checked", Resubmit::BeforeMovedAside, false, false, 0, 0,
         "second"},
        {"a resubmit as the file is checked, another while aside", Resubmit::BeforeMovedAside, true,
         false, 0, 0, "third"},
        {"no renameat2: a resubmit as the file is checked", Resubmit::BeforeMovedAside, false,
         false, EINVAL, 0, "second"},
        {"no renameat2: another while aside", Resubmit::BeforeMovedAside, true, false, ENOSYS, 0,
         "third"},
        {"no renameat2, no links: a resubmit as the file is checked", Resubmit::BeforeMovedAside,
         false, false, EINVAL, EPERM, "second"},
        {"no renameat2, no links: another while aside", Resubmit::BeforeMovedAside, true, false,
         EINVAL, EPERM, "third"},
        {"no renameat2, no links: a resubmit as the file is checked, another as it is put back",
         Resubmit::BeforeMovedAside, false, true, EINVAL, EPERM, "third"},
    };
    for (const Case& test : cases) {
        test_support::TemporaryWorkingFolder folder;
        pid_t lateSend = -1;  // the send of the put-back's moment, from another process
        int lateSendStatus = -1;
        bool lateSendEnded = false;
        platform::ReplaceFileAtomically("PC-07.ans", "first");
        movedAside = 0;
        const auto listed = platform::IdentityOfPlainFile("PC-07.ans");
        ASSERT_TRUE(listed.has_value());
        const auto second = [] { platform::ReplaceFileAtomically("PC-07.ans", "second"); };
        if (test.Second == Resubmit::BeforeTheDeletion) {
            second();
        } else if (test.Second == Resubmit::BeforeMovedAside) {
            beforeAside = second;
        }
        if (test.ThirdWhileAside) {
            whileAside = [] { platform::ReplaceFileAtomically("PC-07.ans", "third"); };
        }
        if (test.ThirdAsPutBack) {
            // From the pupil's computer, another process. A mount may hold the send up while the
            // put-back's own handle of the file it creates is open (smbnetfs): the put-back then
            // goes on after 0.2 s, and the send lands once it has closed the file. The pupil's
            // computer holds none of this one's handles: a copy of the put-back's would keep the
            // file open, and the send refused, as long as the send lasts.
            asPutBack = [&folder, &lateSend, &lateSendStatus, &lateSendEnded] {
                lateSend = ::fork();
                if (lateSend == 0) {
                    ::close_range(3, ~0U, 0);
                    int status = 1;
                    try {
                        if (::chdir(folder.OtherView().c_str()) == 0) {
                            platform::ReplaceFileAtomically("PC-07.ans", "third");
                            status = 0;
                        }
                    } catch (const questionnaire::IoError&) {
                        status = 2;
                    }
                    ::_exit(status);
                }
                for (int wait = 0; wait < 20 && !lateSendEnded; ++wait) {
                    lateSendEnded = ::waitpid(lateSend, &lateSendStatus, WNOHANG) == lateSend;
                    if (!lateSendEnded) {
                        ::usleep(10'000);
                    }
                }
            };
        }
        renameat2Error = test.Renameat2Error;
        linkError = test.LinkError;

        const bool deleted = platform::DeleteListedFile("PC-07.ans", *listed);
        if (lateSend > 0) {
            if (!lateSendEnded) {
                ::waitpid(lateSend, &lateSendStatus, 0);
            }
            EXPECT_TRUE(WIFEXITED(lateSendStatus) && WEXITSTATUS(lateSendStatus) == 0)
                << test.What << ": the resubmit was not sent (" << lateSendStatus << ")";
        }

        renameat2Error = 0;
        linkError = 0;
        // A file plainly replaced already is not even moved; any other is, once.
        EXPECT_EQ(movedAside, test.Second == Resubmit::BeforeTheDeletion ? 0 : 1) << test.What;
        movedAside = 0;
        beforeAside = nullptr;
        whileAside = nullptr;
        EXPECT_FALSE(asPutBack) << test.What << ": the resubmit never landed";
        asPutBack = nullptr;
        linkRefused = false;
        EXPECT_EQ(deleted, test.Second == Resubmit::None) << test.What;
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

// Writes bytes of the file's own length over it, in its own inode. Without O_TRUNC: Samba
// refuses to open a file it reports hidden (a dot name, as the name aside is) for overwriting,
// but lets it be written; and smbnetfs cannot truncate an open file.
void OverwriteInPlace(const std::filesystem::path& path, std::string_view bytes) {
    ASSERT_EQ(std::filesystem::file_size(path), bytes.size()) << path;
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())) << path;
    ::close(fd);
}

// On a FUSE mount (sshfs) a file another computer writes under the name keeps the path's inode
// number, and times have whole seconds: the newer answer may show the device, inode, time and
// size of the one listed. Here the listed file's own inode takes the new answer in place and its
// old modification time back, so that nothing but its bytes tells the two apart.
TEST(ListedDeletion, AResubmitThatLooksLikeTheListedFileToTheFileSystemStays) {
    for (const bool resubmitWhileAside : {false, true}) {
        test_support::TemporaryWorkingFolder folder;
        platform::ReplaceFileAtomically("PC-07.ans", "first");
        struct stat listedStatus {};
        ASSERT_EQ(::lstat("PC-07.ans", &listedStatus), 0);
        const auto listed = platform::IdentityOfPlainFile("PC-07.ans");
        ASSERT_TRUE(listed.has_value());
        const auto resubmitInPlace = [&listedStatus] {
            const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
            ASSERT_GE(fd, 0);
            // Whichever name the listed file has now: under its own, or aside.
            for (const auto& entry : std::filesystem::directory_iterator(".")) {
                OverwriteInPlace(entry.path(), "again");
                const struct timespec times[2] = {listedStatus.st_atim, listedStatus.st_mtim};
                ASSERT_EQ(::utimensat(fd, entry.path().filename().c_str(), times, 0), 0);
            }
            ::close(fd);
        };
        if (resubmitWhileAside) {
            whileAside = resubmitInPlace;
        } else {
            resubmitInPlace();
        }

        EXPECT_FALSE(platform::DeleteListedFile("PC-07.ans", *listed)) << resubmitWhileAside;

        whileAside = nullptr;
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"PC-07.ans"}) << resubmitWhileAside;
        EXPECT_EQ(test_support::ReadBytes("PC-07.ans"), "again") << resubmitWhileAside;
    }
}

// On a Samba mount a file stays open on the server a moment after the process closed it (FUSE
// closes it there later), and a file open there cannot be renamed (EBUSY) or replaced (EEXIST):
// such a refusal passes, while one that lasts leaves everything as it was.
TEST(ListedDeletion, RenamesThatAMountRefusesForAMomentAreTriedAgain) {
    test_support::TemporaryWorkingFolder folder;
    platform::ReplaceFileAtomically("PC-07.ans", "first");
    const auto listed = platform::IdentityOfPlainFile("PC-07.ans");
    ASSERT_TRUE(listed.has_value());
    renameRefusal = EBUSY;
    refusedRenames = 1000;
    EXPECT_FALSE(platform::DeleteListedFile("PC-07.ans", *listed));
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"PC-07.ans"});
    refusedRenames = 3;
    EXPECT_TRUE(platform::DeleteListedFile("PC-07.ans", *listed));
    EXPECT_EQ(FolderNames(), std::vector<std::string>{});

    for (const int refusal : {EBUSY, EEXIST}) {
        platform::ReplaceFileAtomically("PC-07.ans", "first");
        renameRefusal = refusal;
        refusedRenames = 3;
        EXPECT_NO_THROW(platform::ReplaceFileAtomically("PC-07.ans", "second")) << refusal;
        EXPECT_EQ(test_support::ReadBytes("PC-07.ans"), "second") << refusal;
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"PC-07.ans"}) << refusal;
    }
    refusedRenames = 0;
}

}  // namespace
