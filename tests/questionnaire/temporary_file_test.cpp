// A temporary file is readable by its owner alone from the moment it exists until every byte
// is in it; only then does it take the old file's permissions. Copying the old file's extended
// attributes passes over what the file system or the process cannot keep, and fails the write
// on anything else; a failure to read the old file's attributes never fails it, and a temporary
// file that cannot be removed at once goes with a later write. This program replaces the C
// library's open, write, fsetxattr, lgetxattr, llistxattr and unlink to watch and steer the
// calls on temporary files and on the files they replace.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/errors.h"
#include "questionnaire/platform/errno_codes.h"
#include "questionnaire/platform/platform.h"
#include "support/test_support.h"

namespace {

// One call on a temporary file and the permission bits the file had when it was made.
struct Observation {
    std::string Call;
    ::mode_t Mode = 0;
};
std::vector<Observation> observations;
int attributeError = 0;  // what setting an extended attribute fails with; 0: it succeeds
int aclReadError = 0;    // what reading a file's POSIX ACL by its name fails with; 0: it works
int listingError = 0;    // what listing a file's extended attributes fails with; 0: it works
int listings = 0;        // listings of extended attributes asked for
int unlinkErrors = 0;    // how many removals of temporary files fail (EIO) before one works

constexpr std::string_view kAccessAcl = "system.posix_acl_access";

// The temporary files of the atomic writer: ".<target>.<writer>.tmp".
bool IsTemporaryName(std::string_view name) {
    return name.size() > 4 && name.front() == '.' && name.substr(name.size() - 4) == ".tmp";
}

bool IsTemporaryFile(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target);
    if (length <= 0) {
        return false;
    }
    const std::string_view path(target, static_cast<std::size_t>(length));
    return IsTemporaryName(path.substr(path.rfind('/') + 1));
}

void Observe(const char* call, int fd) {
    struct stat status {};
    if (IsTemporaryFile(fd) && ::fstat(fd, &status) == 0) {
        observations.push_back({call, status.st_mode & 07777});
    }
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    ::mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, ::mode_t);
        va_end(arguments);
    }
    const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
    if (fd >= 0 && (flags & O_CREAT) != 0) {
        const int error = errno;
        Observe("open", fd);
        errno = error;
    }
    return fd;
}

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
    const int error = errno;
    Observe("write", fd);
    errno = error;
    return ::syscall(SYS_write, fd, bytes, size);
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    if (attributeError != 0) {
        errno = attributeError;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsetxattr, fd, name, value, size, flags));
}

// A file system that keeps user attributes but no ACLs (kernel cifs, NFSv4.2) answers the ACL by
// name with EOPNOTSUPP, and the write then lists no attributes at all: nothing would be copied
// and no failure injected into the copy could happen. There the ACL is answered as on a file
// system with ACLs whose file has none, so these tests steer the same copy on every mount.
extern "C" ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) {
    const bool acl = name == kAccessAcl;
    if (acl && aclReadError != 0) {
        errno = aclReadError;
        return -1;
    }
    const ssize_t length = ::syscall(SYS_lgetxattr, path, name, value, size);
    if (acl && length < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) {
        errno = ENODATA;
    }
    return length;
}

extern "C" ssize_t llistxattr(const char* path, char* names, size_t size) {
    ++listings;
    if (listingError != 0) {
        errno = listingError;
        return -1;
    }
    return ::syscall(SYS_llistxattr, path, names, size);
}

extern "C" int unlink(const char* path) {
    const std::string_view name(path);
    if (unlinkErrors > 0 && IsTemporaryName(name.substr(name.rfind('/') + 1))) {
        --unlinkErrors;
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

namespace {

namespace platform = questionnaire::platform;

::mode_t ModeOf(const char* fileName) {
    struct stat status {};
    EXPECT_EQ(::lstat(fileName, &status), 0) << fileName;
    return status.st_mode & 07777;
}

TEST(TemporaryFile, IsReadableByItsOwnerAloneUntilEveryByteIsWritten) {
    // Old files of every mode, and none (0): a new file is 0666 less the umask in the end.
    const std::string bytes(1 << 20, 'x');
    const ::mode_t previousUmask = ::umask(022);
    for (const ::mode_t oldMode :
         {::mode_t{0600}, ::mode_t{0640}, ::mode_t{0644}, ::mode_t{0666}, ::mode_t{0}}) {
        test_support::TemporaryWorkingFolder folder;
        if (oldMode != 0) {
            test_support::WriteBytes("result.csv", "old");
            ASSERT_EQ(::chmod("result.csv", oldMode), 0);
        }
        observations.clear();
        platform::ReplaceFileAtomically("result.csv", bytes);

        ASSERT_FALSE(observations.empty()) << std::oct << oldMode;
        EXPECT_EQ(observations.front().Call, "open");
        for (const Observation& seen : observations) {
            EXPECT_EQ(seen.Mode & 077, 0u)
                << "old mode " << std::oct << oldMode << ": the temporary file was " << seen.Mode
                << " at " << seen.Call;
        }
        EXPECT_EQ(ModeOf("result.csv"), oldMode != 0 ? oldMode : 0644) << std::oct << oldMode;
        EXPECT_EQ(test_support::ReadBytes("result.csv").size(), bytes.size());
    }
    ::umask(previousUmask);
}

TEST(TemporaryFile, AttributesTheFileSystemCannotKeepDoNotFailTheWrite) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes("PC-07.ans", "old");
    if (::setxattr("PC-07.ans", "user.school", "2-1", 3, 0) != 0) {
        GTEST_SKIP() << "the test folder's file system keeps no user extended attributes ("
                     << std::strerror(errno) << ")";
    }
    // Not supported where the new file lies, or not the process's to set: passed over.
    for (const int refusal : {ENOTSUP, EPERM, EACCES}) {
        attributeError = refusal;
        EXPECT_NO_THROW(platform::ReplaceFileAtomically("PC-07.ans", "new")) << refusal;
        EXPECT_EQ(test_support::ReadBytes("PC-07.ans"), "new");
        ASSERT_EQ(::setxattr("PC-07.ans", "user.school", "2-1", 3, 0), 0);
    }
    // A disk that fails is reported, and the old file stays as it was.
    for (const int failure : {EIO, ENOSPC}) {
        attributeError = failure;
        EXPECT_THAT([] { platform::ReplaceFileAtomically("PC-07.ans", "newer"); },
                    test_support::FailsWithSystemCode(platform::WindowsCodeFromErrno(failure)));
        EXPECT_EQ(test_support::ReadBytes("PC-07.ans"), "new");
    }
    attributeError = 0;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
}

std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool HasAttribute(const char* fileName, const char* name) {
    return ::getxattr(fileName, name, nullptr, 0) >= 0;
}

// The old file's permissions cannot always be read: a network mount may keep no ACLs (asking
// for one by name says so at once), or fail to list attributes (smbnetfs: a listing hangs for
// seconds, fails with EIO and leaves the whole mount failing for a while), or fail on the ACL
// itself. The write goes on: it copies what it could read, and where the ACL is unknown the
// old mode could grant what the ACL withheld, so the new file gets the folder's defaults.
TEST(TemporaryFile, PermissionsThatCannotBeReadNeverFailTheWrite) {
    struct Case {
        const char* What;
        int AclReadError;
        int ListingError;
        bool Listed;     // whether the attributes are listed at all
        bool KeepsMode;  // the old mode, or else what a new file gets
        bool KeepsUser;  // the "user.school" attribute
    };
    const std::vector<Case> cases = {
        {"no ACLs on the mount, a listing that would fail", ENOTSUP, EIO, false, true, false},
        {"no ACLs on the mount (EOPNOTSUPP)", EOPNOTSUPP, 0, false, true, false},
        {"the listing fails", 0, EIO, true, true, false},
        {"the ACL cannot be read", EIO, 0, false, false, false},
        {"nothing fails", 0, 0, true, true, true},
    };
    const ::mode_t previousUmask = ::umask(022);
    for (const Case& test : cases) {
        test_support::TemporaryWorkingFolder folder;
        test_support::WriteBytes("PC-07.ans", "old");
        ASSERT_EQ(::chmod("PC-07.ans", 0600), 0);
        // A cifs mount shows every file with its file_mode whatever a client sets: the modes
        // are compared where the mount keeps them.
        const bool keepsModes = ModeOf("PC-07.ans") == 0600;
        if (::setxattr("PC-07.ans", "user.school", "2-1", 3, 0) != 0) {
            GTEST_SKIP() << "the test folder's file system keeps no user extended attributes ("
                         << std::strerror(errno) << ")";
        }
        aclReadError = test.AclReadError;
        listingError = test.ListingError;
        listings = 0;

        EXPECT_NO_THROW(platform::ReplaceFileAtomically("PC-07.ans", "new")) << test.What;

        aclReadError = 0;
        listingError = 0;
        EXPECT_EQ(listings > 0, test.Listed) << test.What;
        EXPECT_EQ(test_support::ReadBytes("PC-07.ans"), "new") << test.What;
        if (keepsModes) {
            EXPECT_EQ(ModeOf("PC-07.ans"), test.KeepsMode ? 0600 : 0644) << test.What;
        }
        EXPECT_EQ(HasAttribute("PC-07.ans", "user.school"), test.KeepsUser) << test.What;
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"PC-07.ans"}) << test.What;
    }
    ::umask(previousUmask);
}

// A failed write whose temporary file cannot be removed at once (the mount failing for a while)
// leaves nothing behind for long: the next write of this process removes it.
TEST(TemporaryFile, OneThatCouldNotBeRemovedGoesWithTheNextWrite) {
    test_support::TemporaryWorkingFolder folder;
    test_support::WriteBytes("PC-07.ans", "old");
    if (::setxattr("PC-07.ans", "user.school", "2-1", 3, 0) != 0) {
        GTEST_SKIP() << "the test folder's file system keeps no user extended attributes ("
                     << std::strerror(errno) << ")";
    }
    attributeError = EIO;
    unlinkErrors = 1000;
    EXPECT_THAT([] { platform::ReplaceFileAtomically("PC-07.ans", "new"); },
                test_support::FailsWithSystemCode(platform::WindowsCodeFromErrno(EIO)));
    attributeError = 0;
    unlinkErrors = 0;
    EXPECT_EQ(FolderNames().size(), 2u) << "the temporary file stays for now";
    EXPECT_EQ(test_support::ReadBytes("PC-07.ans"), "old");

    platform::ReplaceFileAtomically("result.csv", "counts");

    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"PC-07.ans", "result.csv"}));
}

}  // namespace
