// Helpers shared by the tests.
#pragma once

#include <gmock/gmock.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/errors.h"
#include "questionnaire/text_file.h"
#include "support/held_open_elsewhere.h"
#include "support/temporary_folder.h"

namespace test_support {

// CP932 bytes of a UTF-8 literal, so tests can write Japanese texts as they read.
std::string Sjis(std::string_view utf8);

// The CP932 bytes of a text file: each UTF-8 line converted and followed by the line end.
std::string SjisLines(const std::vector<std::string>& utf8Lines, std::string_view lineEnd = "\r\n");

// SjisLines of a UTF-8 text whose lines end in "\n".
std::string SjisText(std::string_view utf8);

// Each UTF-8 text converted to CP932.
std::vector<std::string> SjisTexts(const std::vector<std::string>& utf8Texts);

// A source that hands out the bytes at most pieceSize at a time, as a network share may and
// whatever size the reader asks for. The bytes must outlive it.
questionnaire::ByteSource SourceInPieces(std::string_view bytes, std::size_t pieceSize);

// Matches a call that fails with IoError carrying the given system code (Windows numbering):
// EXPECT_THAT([] { ... }, FailsWithSystemCode(2)).
inline auto FailsWithSystemCode(int systemCode) {
    return testing::Throws<questionnaire::IoError>(
        testing::Property(&questionnaire::IoError::SystemCode, systemCode));
}

// Matches a call that fails with NotAnIntegerError quoting the given line.
inline auto FailsAsNotAnInteger(const std::string& line) {
    return testing::Throws<questionnaire::NotAnIntegerError>(
        testing::Property(&questionnaire::NotAnIntegerError::Text, line));
}

// Matches a failure that names the file it came from (a platform file name), as
// questionnaire::InFile does; a failure naming no file names "".
inline auto NamesFile(const std::string& fileName) {
    return testing::ResultOf(
        "the file the failure names",
        [](const std::exception& error) {
            const auto* inFile = dynamic_cast<const questionnaire::FailureInFile*>(&error);
            return inFile != nullptr ? inFile->FileName() : std::string();
        },
        fileName);
}

// How far the peak memory of a process rises while work runs, in bytes. The work runs in a
// child process, so the figure is its own; a work that throws or crashes fails the test.
// Measured on POSIX without AddressSanitizer (whose shadow memory and quarantine are not the
// program's); elsewhere nothing runs and the result is empty.
std::optional<std::size_t> PeakMemoryGrowth(const std::function<void()>& work);
inline constexpr const char* kPeakMemoryNotMeasured =
    "peak memory is measured on POSIX without AddressSanitizer only";

// The path of a file the platform layer names (CP932 on Windows, the file system's bytes on
// POSIX), independent of the system's ANSI code page.
std::filesystem::path FilePath(std::string_view platformName);

// Reads and writes files byte for byte (relative names are in the working folder).
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

// A fresh temporary folder that is the working folder while the object lives.
class TemporaryWorkingFolder {
  public:
    TemporaryWorkingFolder() : folder_("questionnaire-test-"), scope_(folder_.Path()) {}

    const std::filesystem::path& Path() const { return folder_.Path(); }
    // The same folder as another computer sees it (TemporaryFolder::OtherView).
    const std::filesystem::path& OtherView() const { return folder_.OtherView(); }

  private:
    TemporaryFolder folder_;
    WorkingFolderScope scope_;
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

// A file this thread cannot open while the object lives, as a pupil's answer file may be: on
// POSIX no permission bit at all (root's power to pass over permissions set aside for this
// thread meanwhile), on Windows held open by another program that shares it with nobody.
class UnreadableFile {
  public:
    explicit UnreadableFile(const std::filesystem::path& file);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    // The system error code (Windows numbering) of opening the file meanwhile.
#ifdef _WIN32
    static constexpr int kSystemCode = questionnaire::system_error_code::SharingViolation;
#else
    static constexpr int kSystemCode = questionnaire::system_error_code::AccessDenied;
#endif

  private:
#ifdef _WIN32
    HeldOpenElsewhere holder_;
#else
    std::filesystem::path file_;
    std::filesystem::perms permissions_;
    std::optional<std::uint64_t> overridesSetAside_;  // the capability bits to give back
#endif
};

// The path of a fixture under tests/data.
std::filesystem::path TestData(std::string_view name);

}  // namespace test_support
