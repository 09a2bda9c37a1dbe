#include "test_support.h"

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "questionnaire/platform/platform.h"

namespace test_support {

questionnaire::ByteSource SourceInPieces(std::string_view bytes, std::size_t pieceSize) {
    return [bytes, pieceSize](char* buffer, std::size_t size) mutable {
        const std::size_t count = std::min({size, pieceSize, bytes.size()});
        std::memcpy(buffer, bytes.data(), count);
        bytes.remove_prefix(count);
        return count;
    };
}

namespace fs = std::filesystem;

std::string Sjis(std::string_view utf8) {
    return questionnaire::platform::Utf8ToCp932(utf8);
}

std::string SjisLines(const std::vector<std::string>& utf8Lines, std::string_view lineEnd) {
    std::string bytes;
    for (const std::string& line : utf8Lines) {
        bytes += Sjis(line);
        bytes += lineEnd;
    }
    return bytes;
}

std::string SjisText(std::string_view utf8) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < utf8.size();) {
        const std::size_t end = std::min(utf8.find('\n', start), utf8.size());
        lines.emplace_back(utf8.substr(start, end - start));
        start = end + 1;
    }
    return SjisLines(lines);
}

std::vector<std::string> SjisTexts(const std::vector<std::string>& utf8Texts) {
    std::vector<std::string> texts;
    for (const std::string& text : utf8Texts) {
        texts.push_back(Sjis(text));
    }
    return texts;
}

#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
std::optional<std::size_t> PeakMemoryGrowth(const std::function<void()>&) {
    return std::nullopt;
}
#else
namespace {

// A figure of /proc/self/status in bytes, such as "VmRSS" or "VmHWM".
std::size_t StatusBytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
            return std::stoul(line.substr(field.size() + 1)) * 1024;
        }
    }
    throw std::runtime_error("no " + std::string(field) + " in /proc/self/status");
}

}  // namespace

std::optional<std::size_t> PeakMemoryGrowth(const std::function<void()>& work) {
    int result[2];
    if (::pipe(result) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        ::close(result[0]);
        // The high-water mark starts again at what the child holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const std::size_t before = StatusBytes("VmRSS");
        try {
            work();
        } catch (...) {
            ::_exit(2);
        }
        const std::size_t growth = StatusBytes("VmHWM") - std::min(before, StatusBytes("VmHWM"));
        const bool written = ::write(result[1], &growth, sizeof growth) == sizeof growth;
        ::_exit(written ? 0 : 3);
    }
    ::close(result[1]);
    std::size_t growth = 0;
    const bool read = ::read(result[0], &growth, sizeof growth) == sizeof growth;
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the measured work failed (status " << status << ")";
        return std::nullopt;
    }
    return growth;
}
#endif

fs::path FilePath(std::string_view platformName) {
#ifdef _WIN32
    const std::string utf8 = questionnaire::platform::Cp932ToUtf8(platformName);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return fs::path(platformName);
#endif
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

SmallDiskWorkingFolder::SmallDiskWorkingFolder(std::size_t bytes)
    : mountPoint_(folder_.Path() / "disk") {
    fs::create_directory(mountPoint_);
#ifdef _WIN32
    (void)bytes;
    skipReason_ = "a small disk of its own cannot be mounted on Windows";
#else
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        skipReason_ = "cannot mount a small tmpfs here (" + std::string(std::strerror(errno)) +
                      "); the full-disk case needs root with mount permission";
        return;
    }
    mounted_ = true;
    fs::current_path(mountPoint_);
#endif
}

SmallDiskWorkingFolder::~SmallDiskWorkingFolder() {
#ifndef _WIN32
    if (mounted_) {
        std::error_code ignored;
        fs::current_path(folder_.Path(), ignored);
        ::umount2(mountPoint_.c_str(), MNT_DETACH);
    }
#endif
}

void SmallDiskWorkingFolder::FillUp() {
    std::ofstream filler("filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        filler.flush();
    }
    // Single bytes for the last partial block.
    filler.clear();
    while (filler.put('x') && filler.flush()) {
    }
}

void MakeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
}

#ifdef __linux__
namespace {

// The capabilities that pass over a file's permission bits.
constexpr std::uint64_t kPermissionOverrides =
    (std::uint64_t{1} << CAP_DAC_OVERRIDE) | (std::uint64_t{1} << CAP_DAC_READ_SEARCH);

// This thread's capability sets, as the system hands them out.
struct ThreadCapabilities {
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Data[_LINUX_CAPABILITY_U32S_3]{};
};

ThreadCapabilities GetThreadCapabilities() {
    ThreadCapabilities capabilities;
    if (::syscall(SYS_capget, &capabilities.Header, capabilities.Data) != 0) {
        throw std::runtime_error("capget: " + std::string(std::strerror(errno)));
    }
    return capabilities;
}

std::uint64_t EffectiveCapabilities() {
    const ThreadCapabilities capabilities = GetThreadCapabilities();
    return capabilities.Data[0].effective | std::uint64_t{capabilities.Data[1].effective} << 32;
}

void SetEffectiveCapabilities(std::uint64_t effective) {
    ThreadCapabilities capabilities = GetThreadCapabilities();
    capabilities.Data[0].effective = static_cast<std::uint32_t>(effective);
    capabilities.Data[1].effective = static_cast<std::uint32_t>(effective >> 32);
    if (::syscall(SYS_capset, &capabilities.Header, capabilities.Data) != 0) {
        throw std::runtime_error("capset: " + std::string(std::strerror(errno)));
    }
}

}  // namespace
#endif

#ifdef _WIN32
UnreadableFile::UnreadableFile(const fs::path& file)
    : holder_(file, HeldOpenElsewhere::Sharing::Nothing) {}

UnreadableFile::~UnreadableFile() = default;
#else
UnreadableFile::UnreadableFile(const fs::path& file)
    : file_(file), permissions_(fs::status(file).permissions()) {
    fs::permissions(file_, fs::perms::none, fs::perm_options::replace);
#ifdef __linux__
    const std::uint64_t effective = EffectiveCapabilities();
    if ((effective & kPermissionOverrides) != 0) {
        SetEffectiveCapabilities(effective & ~kPermissionOverrides);
        overridesSetAside_ = effective & kPermissionOverrides;
    }
#endif
}

UnreadableFile::~UnreadableFile() {
#ifdef __linux__
    if (overridesSetAside_) {
        try {
            SetEffectiveCapabilities(EffectiveCapabilities() | *overridesSetAside_);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the capabilities set aside could not be taken back: " << error.what();
        }
    }
#endif
    std::error_code ignored;
    fs::permissions(file_, permissions_, fs::perm_options::replace, ignored);
}
#endif

fs::path TestData(std::string_view name) {
    return fs::path(TEST_DATA_DIR) / name;
}

}  // namespace test_support
