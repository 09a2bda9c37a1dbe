// POSIX system calls of the platform layer.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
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
#include <utility>
#include <vector>

#include "../errors.h"
#include "errno_codes.h"
#include "system_calls.h"

namespace questionnaire::platform {

namespace {

[[noreturn]] void ThrowLastError() {
    throw IoError(WindowsCodeFromErrno(errno));
}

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

// The bytes a call of the getxattr family gives (names or a value), asked first for their size;
// false with errno set when it fails.
bool ReadAttributeBytes(const std::function<ssize_t(char*, std::size_t)>& read,
                        std::string& bytes) {
    for (;;) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) {
            return false;
        }
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t got = read(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {  // ERANGE: it grew meanwhile; ask again
            return false;
        }
    }
}

// A failure to set one extended attribute that is passed over, the attribute staying behind:
// the file system does not support it, the process may not set it (a trusted or security
// attribute, like the owner that only root may give away), or it is gone. Anything else (a full
// disk, an I/O error) fails the write.
bool IsAttributeRefusal(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES ||
           error == ENODATA || error == ENOENT;
}

// The extended attribute that holds a file's POSIX ACL.
constexpr const char* kAccessAcl = "system.posix_acl_access";

// What a file that replaces another takes over from it.
struct ModelPermissions {
    uid_t Owner = 0;
    gid_t Group = 0;
    mode_t Mode = 0;
    // Extended attributes by name, the POSIX ACL among them.
    std::vector<std::pair<std::string, std::string>> Attributes;
};

// The permissions of the plain file modelName; nothing when there is none, or when its POSIX ACL
// cannot be read: its mode alone might then grant what the ACL withholds, and the new file gets
// what the system gives a new file instead. The ACL is asked for by name first. A file system
// that keeps no ACL says so at once, and its attributes are not listed: on some network mounts
// (smbnetfs) a listing hangs for seconds, fails, and leaves the whole mount failing for a while,
// where asking for one attribute by name does no harm. Other attributes that cannot be listed or
// read are passed over.
std::optional<ModelPermissions> PermissionsOf(const std::string& modelName) {
    struct stat model {};
    if (::lstat(modelName.c_str(), &model) != 0 || !S_ISREG(model.st_mode)) {
        return std::nullopt;
    }
    ModelPermissions permissions{model.st_uid, model.st_gid, model.st_mode & 07777, {}};
    const auto readAttribute = [&modelName](const char* name, std::string& value) {
        return ReadAttributeBytes(
            [&](char* buffer, std::size_t size) {
                return ::lgetxattr(modelName.c_str(), name, buffer, size);
            },
            value);
    };
    std::string acl;
    if (readAttribute(kAccessAcl, acl)) {
        permissions.Attributes.emplace_back(kAccessAcl, std::move(acl));
    } else if (errno == ENOTSUP || errno == EOPNOTSUPP) {
        return permissions;
    } else if (errno != ENODATA) {
        return std::nullopt;
    }
    std::string names;
    if (!ReadAttributeBytes(
            [&](char* buffer, std::size_t size) {
                return ::llistxattr(modelName.c_str(), buffer, size);
            },
            names)) {
        return permissions;
    }
    for (std::size_t start = 0; start < names.size();) {
        const char* name = names.c_str() + start;
        start += std::strlen(name) + 1;
        std::string value;
        if (std::strcmp(name, kAccessAcl) != 0 && readAttribute(name, value)) {
            permissions.Attributes.emplace_back(name, std::move(value));
        }
    }
    return permissions;
}

// The mode the system gives a file the working folder's default ACL lets a creation with
// 0666 have (the umask does not apply then); nothing when the folder has no default ACL.
std::optional<mode_t> ModeFromFolderDefaultAcl() {
    std::string acl;
    if (!ReadAttributeBytes(
            [](char* buffer, std::size_t size) {
                return ::getxattr(".", "system.posix_acl_default", buffer, size);
            },
            acl)) {
        return std::nullopt;
    }
    // A little-endian version word, then entries of a 16-bit tag, 16-bit permissions and a
    // 32-bit id.
    constexpr std::size_t kHeader = 4;
    constexpr std::size_t kEntry = 8;
    if (acl.size() < kHeader || (acl.size() - kHeader) % kEntry != 0) {
        return std::nullopt;
    }
    const auto word = [&acl](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(acl[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(acl[at + 1])) << 8;
    };
    enum : unsigned { kUserObj = 0x01, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20 };
    unsigned user = 0, group = 0, mask = 0, other = 0;
    bool hasMask = false;
    for (std::size_t at = kHeader; at < acl.size(); at += kEntry) {
        const unsigned permissions = word(at + 2) & 07;
        switch (word(at)) {
            case kUserObj:
                user = permissions;
                break;
            case kGroupObj:
                group = permissions;
                break;
            case kMask:
                mask = permissions;
                hasMask = true;
                break;
            case kOther:
                other = permissions;
                break;
            default:
                break;
        }
    }
    const unsigned groupClass = hasMask ? mask : group;
    return static_cast<mode_t>((user & 06) << 6 | (groupClass & 06) << 3 | (other & 06));
}

// The process's umask, read without changing it (umask() would change it for every thread
// for a moment); Linux tells it in /proc/self/status. Without /proc: the usual 022.
mode_t ProcessUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
        }
    }
    return 022;
}

// The mode the system gives a new file created with 0666 in the working folder.
mode_t NewFileMode() {
    if (const auto mode = ModeFromFolderDefaultAcl()) {
        return *mode;
    }
    return 0666 & ~ProcessUmask();
}

system_calls::FileStatus StatusFrom(const struct stat& status) {
    return {
        {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
         static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
         static_cast<std::uint64_t>(status.st_size), std::nullopt},
        IsReadOnlyMode(status.st_mode)};
}

// Runs a call that fails with -1 until it succeeds or fails otherwise than with one of the
// passing errors, for at most attempts tries 10 ms apart; whether it succeeded, errno as it left
// it. A network mount may refuse a moment longer what a reader or the process itself just let
// go: FUSE closes its server's handle of a file only after close() has returned, and Samba
// refuses to rename or remove a file open there (EBUSY), or to rename over one (EEXIST).
template <typename Call>
bool RetriedWhile(std::initializer_list<int> passingErrors, int attempts, const Call& call) {
    for (int attempt = 1;; ++attempt) {
        if (call() == 0) {
            return true;
        }
        const int error = errno;
        if (attempt >= attempts ||
            std::find(passingErrors.begin(), passingErrors.end(), error) == passingErrors.end()) {
            return false;
        }
        ::usleep(10'000);
        errno = error;
    }
}

// Puts a file moved aside back under its name unless a newer file has taken the name; the
// older one moved aside is removed then, because the newer one wins.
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
        if (error != EEXIST) {
            // Nor links (FAT, some network file systems): back while the name is free.
            struct stat taken {};
            if (::lstat(fileName.c_str(), &taken) == 0) {
                error = EEXIST;
            } else if (errno == ENOENT && ::rename(asideName.c_str(), fileName.c_str()) == 0) {
                return;
            }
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
        return entries;
    }
    while (const dirent* entry = ::readdir(folder)) {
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
    ::closedir(folder);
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
        // Owner and group first: changing them clears set-id bits. Only root may give the file
        // away, and a group the process is not in is refused; the file then stays the writer's.
        if (::fchown(file.Get(), model->Owner, model->Group) != 0 &&
            (errno != EPERM ||
             (::fchown(file.Get(), static_cast<uid_t>(-1), model->Group) != 0 && errno != EPERM))) {
            ThrowLastError();
        }
    }
    WriteAll(file.Get(), bytes);
    // Every byte is written: now the file may take the permissions it is to have. The
    // attributes come before the mode: an ACL sets the mode's group bits to its mask, and the
    // old mode, set last, agrees with the old ACL, so both end as they were.
    if (model) {
        for (const auto& [name, value] : model->Attributes) {
            if (::fsetxattr(file.Get(), name.c_str(), value.data(), value.size(), 0) != 0 &&
                !IsAttributeRefusal(errno)) {
                ThrowLastError();
            }
        }
    }
    if (::fchmod(file.Get(), model ? model->Mode : NewFileMode()) != 0 && errno != EPERM) {
        ThrowLastError();
    }
    if (::fsync(file.Get()) != 0 || !file.Close()) {
        ThrowLastError();
    }
}

void MoveOver(const std::string& from, const std::string& to) {
    // As on Windows, a replace that a reader holds up is tried again for about two seconds.
    if (!RetriedWhile({EBUSY, EEXIST}, 200, [&] { return ::rename(from.c_str(), to.c_str()); })) {
        ThrowLastError();
    }
    // The rename reaches the disk with the folder. Some network file systems refuse to sync
    // a folder; the file is in place all the same, so a refusal is no failure.
    FileDescriptor folder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0 && ::fsync(folder.Get()) != 0) {
        const int error = errno;
        if (error != EINVAL && error != ENOTSUP && error != EROFS && error != EBADF &&
            error != EACCES && error != EPERM && error != ENOSYS) {
            ThrowLastError();
        }
    }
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
    if (!RetriedWhile({EBUSY}, 20, [&] { return ::rename(fileName.c_str(), asideName.c_str()); })) {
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
        if (isChosen && RetriedWhile({EBUSY}, 20, [&] { return ::unlink(asideName.c_str()); })) {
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
