// Helpers shared by the tests.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace test_support {

// CP932 bytes of a UTF-8 literal, so tests can write Japanese texts as they read.
std::string Sjis(std::string_view utf8);

// CP932 lines each ending in CR LF, as both programs write them: from lines, or from UTF-8
// text whose lines end in "\n".
std::string Cp932Lines(std::initializer_list<std::string_view> utf8Lines);
std::string Cp932Text(std::string_view utf8);

// The path of a file the platform layer names (CP932 on Windows, the file system's bytes on
// POSIX), independent of the system's ANSI code page.
std::filesystem::path FilePath(std::string_view platformName);

// Reads and writes files byte for byte (relative names are in the working folder).
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// A fresh temporary folder that is the working folder while the object lives.
class TemporaryWorkingFolder {
  public:
    TemporaryWorkingFolder();
    ~TemporaryWorkingFolder();
    TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
    TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// A working folder on a tiny file system of its own (a tmpfs of the given size), to fill
// the disk on purpose. Mounting needs privileges: when it fails, Mounted() is false and
// SkipReason() says why.
class SmallDiskWorkingFolder {
  public:
    explicit SmallDiskWorkingFolder(std::size_t bytes);
    ~SmallDiskWorkingFolder();
    SmallDiskWorkingFolder(const SmallDiskWorkingFolder&) = delete;
    SmallDiskWorkingFolder& operator=(const SmallDiskWorkingFolder&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& SkipReason() const { return skipReason_; }
    // Fills the remaining space with a filler file, so that the next write fails.
    void FillUp();

  private:
    TemporaryWorkingFolder folder_;
    std::filesystem::path mountPoint_;
    bool mounted_ = false;
    std::string skipReason_;
};

// Makes a file read-only as the system understands it (no write permission bit at all).
void MakeReadOnly(const std::filesystem::path& path);

// The path of a fixture under tests/data.
std::filesystem::path TestData(std::string_view name);

}  // namespace test_support
