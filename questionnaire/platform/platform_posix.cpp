// POSIX system calls of the platform layer.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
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
           (status.st_mode & 0222) == 0;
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
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) {
        return {};
    }
    return Utf8ToCp932(buffer);
}

std::string ThisComputerIdentity() {
    char host[HOST_NAME_MAX + 1] = {};
    ::gethostname(host, sizeof host - 1);
    std::string identity = host;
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

std::optional<std::int64_t> SecondsSinceModified(const std::string& fileName) {
    struct stat status {};
    if (::lstat(fileName.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::time(nullptr)) -
           static_cast<std::int64_t>(status.st_mtime);
}

void WriteNewFile(const std::string& fileName, std::string_view bytes,
                  const std::string& modelName) {
    FileDescriptor file(
        ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (file.Get() < 0) {
        ThrowLastError();
    }
    struct stat model {};
    if (::lstat(modelName.c_str(), &model) == 0 && S_ISREG(model.st_mode)) {
        // Owner and group first: changing them clears set-id bits. Only root may give the file
        // away, and a group the process is not in is refused; the file then stays the writer's.
        if (::fchown(file.Get(), model.st_uid, model.st_gid) != 0 &&
            (errno != EPERM ||
             (::fchown(file.Get(), static_cast<uid_t>(-1), model.st_gid) != 0 && errno != EPERM))) {
            ThrowLastError();
        }
        if (::fchmod(file.Get(), model.st_mode & 07777) != 0 && errno != EPERM) {
            ThrowLastError();
        }
    }
    WriteAll(file.Get(), bytes);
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
