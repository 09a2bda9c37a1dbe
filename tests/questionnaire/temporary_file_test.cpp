// A temporary file is readable by its owner alone from the moment it exists until every byte
// is in it; only then does it take the old file's permissions. Copying the old file's extended
// attributes passes over what the file system or the process cannot keep, and fails the write
// on anything else. This program replaces the C library's open, write and fsetxattr to watch
// and steer the calls on temporary files.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// The temporary files of the atomic writer: ".<target>.<writer>.tmp".
bool IsTemporaryFile(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target);
    if (length <= 0) {
        return false;
    }
    const std::string_view path(target, static_cast<std::size_t>(length));
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return name.size() > 4 && name.front() == '.' && name.substr(name.size() - 4) == ".tmp";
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

}  // namespace
