// POSIX side of the platform layer.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "../cp932.h"
#include "../errors.h"
#include "platform.h"
#include "temporary_files.h"

namespace questionnaire::platform {

namespace {

constexpr std::size_t kComputerNameMaxBytes = 15;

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

std::string UniqueTemporaryName(const std::string& fileName) {
    static std::mt19937_64 generator{std::random_device{}() ^
                                     (static_cast<std::uint64_t>(::getpid()) << 32)};
    return TemporaryFileName(fileName, static_cast<std::uint64_t>(::getpid()), generator());
}

// Removes the temporary files of this target whose writer no longer runs (killed part-way).
// Looks at names only, so a folder of thousands of answer files costs one quick pass.
void RemoveLeftoverTemporaryFiles(const std::string& fileName) {
    DIR* folder = ::opendir(".");
    if (folder == nullptr) {
        return;
    }
    const std::string prefix = "." + fileName + ".";
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(folder)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) {
            continue;
        }
        const auto owner = TemporaryFileOwner(entry->d_name, fileName);
        if (owner && ::kill(static_cast<pid_t>(*owner), 0) != 0 && errno == ESRCH) {
            leftovers.emplace_back(entry->d_name);
        }
    }
    ::closedir(folder);
    for (const std::string& name : leftovers) {
        ::unlink(name.c_str());
    }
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
            return system_error_code::AccessDenied;
        case EBUSY:
        case ETXTBSY:
            return system_error_code::SharingViolation;
        case ENOSPC:
        case EDQUOT:
            return system_error_code::DiskFull;
        default:
            return errnoValue;
    }
}

std::string ComputerName() {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) {
        return {};
    }
    std::string_view name(buffer);
    name = name.substr(0, name.find('.'));
    const std::string cp932 = Utf8ToCp932(name);
    return std::string(Cp932Prefix(cp932, kComputerNameMaxBytes));
}

std::string FileNameFromText(std::string_view text) {
    return Cp932ToUtf8(text);
}

InputFile::InputFile(const std::string& fileName)
    : handle_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (handle_ < 0) {
        ThrowLastError();
    }
}

InputFile::~InputFile() {
    ::close(static_cast<int>(handle_));
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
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

std::string ReadWholeFile(const std::string& fileName) {
    InputFile file(fileName);
    std::string content;
    char buffer[65536];
    while (const std::size_t count = file.Read(buffer, sizeof buffer)) {
        content.append(buffer, count);
    }
    return content;
}

bool IsReadOnlyFile(const std::string& fileName) {
    struct stat status {};
    return ::stat(fileName.c_str(), &status) == 0 && (status.st_mode & 0222) == 0;
}

void ReplaceFileAtomically(const std::string& fileName, std::string_view bytes) {
    // Root may write anything; a read-only file still means "leave it as it is".
    if (IsReadOnlyFile(fileName)) {
        throw IoError(system_error_code::AccessDenied);
    }
    RemoveLeftoverTemporaryFiles(fileName);
    const std::string temporaryName = UniqueTemporaryName(fileName);
    FileDescriptor file(
        ::open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (file.Get() < 0) {
        ThrowLastError();
    }
    try {
        WriteAll(file.Get(), bytes);
        if (::fsync(file.Get()) != 0 || !file.Close()) {
            ThrowLastError();
        }
        if (::rename(temporaryName.c_str(), fileName.c_str()) != 0) {
            ThrowLastError();
        }
    } catch (...) {
        const int savedErrno = errno;
        ::unlink(temporaryName.c_str());
        errno = savedErrno;
        throw;
    }
}

bool DeleteWritableFile(const std::string& fileName) {
    if (IsReadOnlyFile(fileName)) {
        return false;
    }
    return ::unlink(fileName.c_str()) == 0;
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
        bool plainFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat status {};
            plainFile = ::fstatat(::dirfd(folder), entry->d_name, &status, 0) == 0 &&
                        S_ISREG(status.st_mode);
        }
        entries.push_back({std::string(name), plainFile, name.front() == '.'});
    }
    ::closedir(folder);
    return entries;
}

std::string Cp932ToUtf8(std::string_view cp932) {
    thread_local Converter converter("UTF-8", "CP932");
    return converter.Convert(cp932, [](std::string_view) { return std::size_t{1}; });
}

std::string Utf8ToCp932(std::string_view utf8) {
    thread_local Converter converter("CP932", "UTF-8");
    return converter.Convert(utf8, Utf8CharacterLength);
}

}  // namespace questionnaire::platform
