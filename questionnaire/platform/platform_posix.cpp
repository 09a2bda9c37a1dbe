// POSIX system calls of the platform layer.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <utility>

#include "../cp932.h"
#include "../errors.h"
#include "platform.h"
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

// One iconv conversion direction, opened once per thread.
class Converter {
  public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (handle_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(handle_);
        }
    }

    // Converts, replacing what cannot be converted with "?". skipOnError tells how many
    // input bytes make the character that could not be converted.
    template <typename SkipLength>
    std::string Convert(std::string_view input, SkipLength skipOnError) {
        std::string output;
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            return std::string(input);
        }
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        output.resize(input.size() * 2 + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t written = 0;
        while (inLeft > 0) {
            char* out = output.data() + written;
            std::size_t outLeft = output.size() - written;
            const std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            written = output.size() - outLeft;
            if (result != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: an unconvertible or incomplete character.
            if (output.size() - written < 1) {
                output.resize(output.size() * 2);
            }
            output[written++] = '?';
            const std::size_t skip = std::min(
                inLeft, std::max<std::size_t>(1, skipOnError(std::string_view(in, inLeft))));
            in += skip;
            inLeft -= skip;
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        output.resize(written);
        return output;
    }

  private:
    iconv_t handle_;
};

std::size_t Utf8CharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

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

// A failure to read or set one extended attribute that is passed over, the attribute staying
// behind: the file system does not support it, the process may not read or set it (a trusted
// or security attribute, like the owner that only root may give away), or it is gone. Anything
// else (a full disk, an I/O error) fails the write.
bool IsAttributeRefusal(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES ||
           error == ENODATA || error == ENOENT;
}

// Copies the extended attributes of the model onto the file, POSIX ACLs
// ("system.posix_acl_access") among them.
void CopyExtendedAttributes(const std::string& modelName, int fd) {
    std::string names;
    if (!ReadAttributeBytes(
            [&](char* buffer, std::size_t size) {
                return ::llistxattr(modelName.c_str(), buffer, size);
            },
            names)) {
        if (IsAttributeRefusal(errno)) {
            return;
        }
        ThrowLastError();
    }
    for (std::size_t start = 0; start < names.size();) {
        const char* name = names.c_str() + start;
        start += std::strlen(name) + 1;
        std::string value;
        if (!ReadAttributeBytes(
                [&](char* buffer, std::size_t size) {
                    return ::lgetxattr(modelName.c_str(), name, buffer, size);
                },
                value)) {
            if (IsAttributeRefusal(errno)) {
                continue;
            }
            ThrowLastError();
        }
        if (::fsetxattr(fd, name, value.data(), value.size(), 0) != 0 &&
            !IsAttributeRefusal(errno)) {
            ThrowLastError();
        }
    }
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
         static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec},
        IsReadOnlyMode(status.st_mode)};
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

int WindowsCodeFromErrno(int errnoValue) {
    // Windows codes (winerror.h) of the same meaning. What file work on local disks and
    // network shares can give is mapped; anything else keeps its number apart.
    switch (errnoValue) {
        case ENOENT:
            return system_error_code::FileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
            return system_error_code::PathNotFound;
        case EMFILE:
        case ENFILE:
            return system_error_code::TooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:  // Windows refuses to open or replace a folder with "access denied"
            return system_error_code::AccessDenied;
        case EBUSY:
        case ETXTBSY:
        case EAGAIN:  // a lease another process holds
            return system_error_code::SharingViolation;
        case ENOSPC:
        case EDQUOT:
            return system_error_code::DiskFull;
        case EBADF:
            return 6;  // ERROR_INVALID_HANDLE
        case ENOMEM:
            return 8;  // ERROR_NOT_ENOUGH_MEMORY
        case EXDEV:
            return 17;  // ERROR_NOT_SAME_DEVICE
        case ENODEV:
        case ENXIO:
            return 20;  // ERROR_BAD_UNIT
#ifdef ENOMEDIUM
        case ENOMEDIUM:
            return 21;  // ERROR_NOT_READY
#endif
        case ENOTSUP:
        case ENOSYS:
            return 50;  // ERROR_NOT_SUPPORTED
        case ECONNRESET:
        case ENETRESET:
            return 64;  // ERROR_NETNAME_DELETED
        case EEXIST:
            return 80;  // ERROR_FILE_EXISTS
        case EINVAL:
            return 87;  // ERROR_INVALID_PARAMETER
        case EPIPE:
            return 109;  // ERROR_BROKEN_PIPE
        case ETIMEDOUT:
            return 121;  // ERROR_SEM_TIMEOUT
        case ENOTEMPTY:
            return 145;  // ERROR_DIR_NOT_EMPTY
        case EFBIG:
            return 223;  // ERROR_FILE_TOO_LARGE
        case ECANCELED:
            return 995;  // ERROR_OPERATION_ABORTED
        case ESTALE:
            return 1006;  // ERROR_FILE_INVALID: the volume changed under the open file
        case EIO:
            return 1117;  // ERROR_IO_DEVICE
        case EMLINK:
            return 1142;  // ERROR_TOO_MANY_LINKS
        case ECONNREFUSED:
            return 1225;  // ERROR_CONNECTION_REFUSED
        case ENETUNREACH:
        case ENETDOWN:
            return 1231;  // ERROR_NETWORK_UNREACHABLE
        case EHOSTUNREACH:
        case EHOSTDOWN:
            return 1232;  // ERROR_HOST_UNREACHABLE
        case ECONNABORTED:
            return 1236;  // ERROR_CONNECTION_ABORTED
        case ELOOP:
            return 1921;  // ERROR_CANT_RESOLVE_FILENAME
        case ENOTCONN:
            return 2250;  // ERROR_NOT_CONNECTED
        default:
            return kUnmappedErrnoBit | errnoValue;
    }
}

InputFile::InputFile(const std::string& fileName) {
    // Non-blocking, so that a FIFO put in place of the file cannot hold the open; the flag
    // is cleared again once the file is known to be a plain file.
    FileDescriptor file(
        ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (file.Get() < 0) {
        if (errno == ELOOP) {
            return;  // a symbolic link
        }
        ThrowLastError();
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        ThrowLastError();
    }
    if (!S_ISREG(status.st_mode)) {
        return;
    }
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ThrowLastError();
    }
    handle_ = file.Release();
}

InputFile::~InputFile() {
    if (IsPlainFile()) {
        ::close(static_cast<int>(handle_));
    }
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    if (!IsPlainFile()) {
        return 0;
    }
    for (;;) {
        const ssize_t count = ::read(static_cast<int>(handle_), buffer, size);
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            ThrowLastError();
        }
    }
}

bool IsReadOnlyFile(const std::string& fileName) {
    struct stat status {};
    return ::lstat(fileName.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           IsReadOnlyMode(status.st_mode);
}

std::string FileNameFromText(std::string_view text) {
    return Cp932ToUtf8(text);
}

std::vector<FolderEntry> ListWorkingFolder() {
    std::vector<FolderEntry> entries;
    DIR* folder = ::opendir(".");
    if (folder == nullptr) {
        return entries;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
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

namespace system_calls {

const std::size_t kComputerNameMaxBytes = HOST_NAME_MAX;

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
    struct stat model {};
    const bool hasModel = ::lstat(modelName.c_str(), &model) == 0 && S_ISREG(model.st_mode);
    if (hasModel) {
        // Owner and group first: changing them clears set-id bits. Only root may give the file
        // away, and a group the process is not in is refused; the file then stays the writer's.
        if (::fchown(file.Get(), model.st_uid, model.st_gid) != 0 &&
            (errno != EPERM ||
             (::fchown(file.Get(), static_cast<uid_t>(-1), model.st_gid) != 0 && errno != EPERM))) {
            ThrowLastError();
        }
    }
    WriteAll(file.Get(), bytes);
    // Every byte is written: now the file may take the permissions it is to have. The
    // attributes come before the mode: an ACL sets the mode's group bits to its mask, and the
    // old mode, set last, agrees with the old ACL, so both end as they were.
    if (hasModel) {
        CopyExtendedAttributes(modelName, file.Get());
    }
    if (::fchmod(file.Get(), hasModel ? model.st_mode & 07777 : NewFileMode()) != 0 &&
        errno != EPERM) {
        ThrowLastError();
    }
    if (::fsync(file.Get()) != 0 || !file.Close()) {
        ThrowLastError();
    }
}

void MoveOver(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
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
    return ::unlink(fileName.c_str()) == 0;
}

std::optional<FileStatus> StatusOfPlainFile(const std::string& fileName) {
    struct stat status {};
    if (::lstat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return StatusFrom(status);
}

bool RemoveFileIf(const std::string& fileName, const std::string& asideName,
                  const std::function<bool(const FileStatus&)>& chosen) {
    // Aside, the file is examined and removed as one: nothing else may put a file under the
    // aside name, while a writer may put a new file under the old name meanwhile.
    if (::rename(fileName.c_str(), asideName.c_str()) != 0) {
        return false;
    }
    struct stat status {};
    if (::lstat(asideName.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        chosen(StatusFrom(status)) && ::unlink(asideName.c_str()) == 0) {
        return true;
    }
    PutBack(asideName, fileName);
    return false;
}

}  // namespace system_calls

std::string Cp932ToUtf8(std::string_view cp932) {
    thread_local Converter converter("UTF-8", "CP932");
    return converter.Convert(cp932, [](std::string_view) { return std::size_t{1}; });
}

std::string Utf8ToCp932(std::string_view utf8) {
    thread_local Converter converter("CP932", "UTF-8");
    return converter.Convert(utf8, Utf8CharacterLength);
}

}  // namespace questionnaire::platform
