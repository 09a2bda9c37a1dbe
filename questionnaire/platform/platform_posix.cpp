// POSIX system calls of the platform layer.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../errors.h"
#include "errno_codes.h"
#include "file_permissions_posix.h"
#include "replace_retry.h"
#include "retry_rules.h"
#include "system_calls.h"

namespace questionnaire::platform {

namespace {

// Closes a descriptor when it goes out of scope unless released.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }
    // Hands the descriptor over to its next owner.
    int Release() { return std::exchange(fd_, -1); }
    // Closes now and reports whether the close succeeded (a late write error shows here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowLastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// No write permission bit at all: read-only, as on Windows.
bool IsReadOnlyMode(mode_t mode) {
    return (mode & 0222) == 0;
}

system_calls::FileStatus StatusFrom(const struct stat& status) {
    return {
        {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
         static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
         static_cast<std::uint64_t>(status.st_size), std::nullopt},
        IsReadOnlyMode(status.st_mode)};
}

// Runs a call that fails with -1 until it succeeds or fails otherwise than with one of the
// passing errors, within the bound (retry_rules.h); whether it succeeded, errno as it left it.
// (A replace is tried again by the rule of replace_retry.h.)
template <typename Call>
bool RetriedWhile(std::initializer_list<int> passingErrors, const RetryBound& bound,
                  const Call& call) {
    for (int attempt = 1;; ++attempt) {
        if (call() == 0) {
            return true;
        }
        const int error = errno;
        if (attempt >= bound.Attempts ||
            std::find(passingErrors.begin(), passingErrors.end(), error) == passingErrors.end()) {
            return false;
        }
        std::this_thread::sleep_for(bound.Pause);
        errno = error;
    }
}

// The whole content of a plain file, or nothing when it cannot be read.
std::optional<std::string> ContentOf(const std::string& fileName) {
    const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.Get() < 0) {
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count == 0) {
            return content;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
}

// Nor links (FAT, some network file systems, smbnetfs): the bytes are written back as a new
// file, which only an exclusive create may make, so a send that took the name meanwhile stays.
// Returns false when the file moved aside must stay where it is (not read, or not written
// back); it is removed when a newer file holds the name, also when that file's landing is what
// made the copy fail (NFS: a copy replaced by another computer's send answers ESTALE).
bool PutBackAsCopy(const std::string& asideName, const std::string& fileName) {
    const std::optional<std::string> bytes = ContentOf(asideName);
    if (!bytes) {
        return false;
    }
    try {
        system_calls::WriteNewFile(fileName, *bytes, asideName);
    } catch (const IoError& error) {
        if (error.SystemCode() == WindowsCodeFromErrno(EEXIST)) {
            ::unlink(asideName.c_str());  // a newer file holds the name
            return true;
        }
        const std::optional<std::string> left = ContentOf(fileName);
        if (!left) {
            return false;
        }
        // What this copy left under the name goes, and the file moved aside stays.
        if (left->size() < bytes->size() && bytes->starts_with(*left)) {
            ::unlink(fileName.c_str());
            return false;
        }
        // The copy is there whole, or a send that has replaced it holds the name and wins.
        ::unlink(asideName.c_str());
        return true;
    }
    ::unlink(asideName.c_str());
    return true;
}

// Puts a file moved aside back under its name unless a newer file has taken the name; the
// older one moved aside is removed then, because the newer one wins. Never replaces what holds
// the name: a pupil's send may land there at any moment.
void PutBack(const std::string& asideName, const std::string& fileName) {
    if (::renameat2(AT_FDCWD, asideName.c_str(), AT_FDCWD, fileName.c_str(), RENAME_NOREPLACE) ==
        0) {
        return;
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        // A file system that cannot rename without replacing: a link under the name fails
        // the same way when the name is taken.
        if (::link(asideName.c_str(), fileName.c_str()) == 0) {
            ::unlink(asideName.c_str());
            return;
        }
        error = errno;
        if (error != EEXIST && PutBackAsCopy(asideName, fileName)) {
            return;
        }
    }
    if (error == EEXIST) {
        ::unlink(asideName.c_str());
    }
}

}  // namespace

namespace system_calls {

const std::size_t kComputerNameMaxBytes = HOST_NAME_MAX;

const bool kFileNamesInCp932 = false;

std::optional<std::intptr_t> OpenPlainFileForReading(const std::string& fileName) {
    // Non-blocking, so that a FIFO put in place of the file cannot hold the open; the flag
    // is cleared again once the file is known to be a plain file.
    FileDescriptor file(
        ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (file.Get() < 0) {
        if (errno == ELOOP) {
            return std::nullopt;  // a symbolic link
        }
        ThrowLastError();
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        ThrowLastError();
    }
    if (!S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ThrowLastError();
    }
    return file.Release();
}

std::optional<std::size_t> ReadOnce(std::intptr_t file, char* buffer, std::size_t size) {
    const ssize_t count = ::read(static_cast<int>(file), buffer, size);
    if (count >= 0) {
        return static_cast<std::size_t>(count);
    }
    if (errno != EINTR) {
        ThrowLastError();
    }
    return std::nullopt;
}

void CloseFile(std::intptr_t file) {
    ::close(static_cast<int>(file));
}

bool IsReadOnlyFile(const std::string& fileName) {
    const auto status = StatusOfPlainFile(fileName);
    return status && status->ReadOnly;
}

std::vector<FolderEntry> FolderEntries() {
    std::vector<FolderEntry> entries;
    DIR* folder = ::opendir(".");
    if (folder == nullptr) {
        ThrowLastError();
    }
    // readdir() ends a listing and fails alike, with nothing; only errno tells them apart.
    for (errno = 0; const dirent* entry = ::readdir(folder); errno = 0) {
        const std::string_view name(entry->d_name);
        // A link is never a plain file, whatever it points to.
        bool plainFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            plainFile =
                ::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(status.st_mode);
        }
        entries.push_back({std::string(name), plainFile, name.front() == '.'});
    }
    const int error = errno;
    ::closedir(folder);
    if (error != 0) {
        errno = error;
        ThrowLastError();
    }
    return entries;
}

std::string HostName() {
    // The longest name the system allows and its closing zero: a name of HOST_NAME_MAX bytes
    // is a name like any other.
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer) != 0) {
        return {};
    }
    return std::string(buffer, ::strnlen(buffer, sizeof buffer));
}

std::string ThisComputerIdentity() {
    std::string identity = HostName();
    // The host name alone is not enough: two computers may carry one name, and a process
    // namespace of its own (a container) numbers its processes apart from the host's.
    std::ifstream bootId("/proc/sys/kernel/random/boot_id");
    std::string line;
    if (std::getline(bootId, line)) {
        identity += '\n' + line;
    }
    struct stat pidNamespace {};
    if (::stat("/proc/self/ns/pid", &pidNamespace) == 0) {
        identity +=
            '\n' + std::to_string(pidNamespace.st_dev) + ':' + std::to_string(pidNamespace.st_ino);
    }
    return identity;
}

std::uint64_t ThisProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

bool ProcessIsGone(std::uint64_t processId) {
    // Ids the system cannot hand out (0 and -1 would mean process groups) belong to no process.
    if (processId == 0 || processId > static_cast<std::uint64_t>(INT_MAX)) {
        return true;
    }
    return ::kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH;
}

std::vector<std::string> TemporaryFileCandidates(const std::string& target) {
    std::vector<std::string> names;
    DIR* folder = ::opendir(".");
    if (folder == nullptr) {
        return names;
    }
    const std::string prefix = "." + target + ".";
    while (const dirent* entry = ::readdir(folder)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(folder);
    return names;
}

std::optional<std::int64_t> ModifiedAtSeconds(const std::string& fileName) {
    struct stat status {};
    if (::lstat(fileName.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(status.st_mtime);
}

void WriteNewFile(const std::string& fileName, std::string_view bytes,
                  const std::string& modelName) {
    // Readable by its owner alone while it is written: another user who opens it the moment it
    // appears must find nothing to read. (In a folder with a default ACL, the ACL's mask is
    // empty then as well.)
    FileDescriptor file(
        ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.Get() < 0) {
        ThrowLastError();
    }
    const std::optional<ModelPermissions> model = PermissionsOf(modelName);
    if (model) {
        TakeOwnerAndGroup(file.Get(), *model);
    }
    WriteAll(file.Get(), bytes);
    // Every byte is written: now the file may take the permissions it is to have.
    TakePermissions(file.Get(), model);
    if (::fsync(file.Get()) != 0 || !file.Close()) {
        ThrowLastError();
    }
}

const ReplaceRetry& kReplaceRetry = kPosixReplaceRetry;

namespace {

// The rename reaches the disk with the folder. Some network file systems refuse to sync a
// folder; the file is in place all the same, so a refusal is no failure.
void SyncFolderAfterRename() {
    FileDescriptor folder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0 && ::fsync(folder.Get()) != 0) {
        const int error = errno;
        if (error != EINVAL && error != ENOTSUP && error != EROFS && error != EBADF &&
            error != EACCES && error != EPERM && error != ENOSYS) {
            ThrowLastError();
        }
    }
}

}  // namespace

std::optional<AttemptFailure> MoveOverOnce(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return AttemptFailure{errno, WindowsCodeFromErrno(errno)};
    }
    SyncFolderAfterRename();
    return std::nullopt;
}

std::optional<AttemptFailure> MoveOntoFreeNameOnce(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        return AttemptFailure{errno, WindowsCodeFromErrno(errno)};
    }
    SyncFolderAfterRename();
    return std::nullopt;
}

bool DeletionPending(const std::string& fileName) {
    const FileDescriptor file(
        ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (file.Get() >= 0 || errno != ENOENT) {
        return false;
    }
    // A pupil of a private folder may not list it, and a folder that cannot be listed shows no
    // pending deletion: the send goes on as on a folder without one.
    std::vector<FolderEntry> entries;
    try {
        entries = FolderEntries();
    } catch (const IoError&) {
        return false;
    }
    return std::ranges::any_of(entries,
                               [&](const FolderEntry& entry) { return entry.Name == fileName; });
}

bool HeldOpenElsewhere(const std::string& /*fileName*/) {
    return false;  // a deletion pending on a file held open is DeletionPending's
}

bool RemoveFile(const std::string& fileName) {
    return ::unlink(fileName.c_str()) == 0 || errno == ENOENT;
}

std::optional<FileStatus> StatusOfPlainFile(const std::string& fileName) {
    struct stat status {};
    if (::lstat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return StatusFrom(status);
}

FileStatus StatusOfOpenFile(std::intptr_t file) {
    struct stat status {};
    if (::fstat(static_cast<int>(file), &status) != 0) {
        ThrowLastError();
    }
    return StatusFrom(status);
}

bool RemoveFileIf(
    const std::string& fileName, const std::string& asideName, bool readIt,
    const std::function<bool(const FileStatus&, std::optional<std::intptr_t> openFile)>& chosen) {
    // Aside, the file is examined and removed as one: nothing else may put a file under the
    // aside name, while a writer may put a new file under the old name meanwhile.
    if (!RetriedWhile({EBUSY}, kHeldUpDeletionTries,
                      [&] { return ::rename(fileName.c_str(), asideName.c_str()); })) {
        return false;
    }
    try {
        bool isChosen = false;
        if (readIt) {
            if (const auto opened = OpenPlainFileForReading(asideName)) {
                const FileDescriptor file(static_cast<int>(*opened));
                isChosen = chosen(StatusOfOpenFile(*opened), *opened);
            }
        } else {
            struct stat status {};
            isChosen = ::lstat(asideName.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                       chosen(StatusFrom(status), std::nullopt);
        }
        if (isChosen && RetriedWhile({EBUSY}, kHeldUpDeletionTries,
                                     [&] { return ::unlink(asideName.c_str()); })) {
            return true;
        }
    } catch (const IoError&) {
        // Not read: not known to be the file chosen.
    }
    PutBack(asideName, fileName);
    return false;
}

}  // namespace system_calls

}  // namespace questionnaire::platform
