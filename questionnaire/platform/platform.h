// The thin layer over the operating system: its rules once (platform_rules.cpp), the system
// calls under them per system (system_calls.h).
// Texts are CP932 bytes; file names are narrow names: CP932 on Windows (passed to the wide
// calls), the file system's own bytes on POSIX (UTF-8 by convention).
// Every failure is thrown as IoError with the Windows-numbered system error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace questionnaire::platform {

// The computer's short network name in CP932, empty when the system has none: on POSIX the
// whole host name up to its first dot, on Windows at most 15 bytes (the name Windows keeps unique).
std::string ComputerName();

// The system's file name for a CP932 text, such as a computer name or a fixed file name.
std::string FileNameFromText(std::string_view text);

// A file of the working folder opened for reading, so that others may still read it, and read
// piece by piece, so that a reader keeps only what it needs of a large file. Opening never
// blocks and never follows a symbolic link; anything that is not a plain file (a folder, a
// link, a FIFO, a device) opens as no plain file, with nothing to read.
class InputFile {
  public:
    explicit InputFile(const std::string& fileName);  // Throws IoError.
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool IsPlainFile() const { return handle_ != kNoFile; }
    // For a file that must be there: anything but a plain file is "access denied", as a
    // folder of that name is on Windows. Throws IoError.
    void RequirePlainFile() const;

    // Reads up to size bytes into buffer and says how many; 0 at the end. Throws IoError.
    std::size_t Read(char* buffer, std::size_t size);

  private:
    static constexpr std::intptr_t kNoFile = -1;
    std::intptr_t handle_ = kNoFile;
};

// Reads a whole plain file of the working folder, opened as InputFile opens it; anything that
// is not a plain file gives nothing.
std::optional<std::string> ReadPlainFile(const std::string& fileName);

// ReadPlainFile for a file that must be there: anything but a plain file is "access denied".
std::string ReadWholeFile(const std::string& fileName);

// Replaces (or creates) a file of the working folder with the given bytes in one step:
// a reader sees the old or the new content, never part of one. A read-only target is
// refused with "access denied" and left unchanged; on any failure the old file stays as it was.
// The new file keeps the old one's permissions (POSIX: mode, and owner and group where the
// process may set them; Windows: attributes). On POSIX the folder is synced after the rename.
void ReplaceFileAtomically(const std::string& fileName, std::string_view bytes);

// True when the file exists and is read-only (the read-only attribute on Windows,
// no write permission bit at all on POSIX).
bool IsReadOnlyFile(const std::string& fileName);

// Deletes a file of the working folder unless it is read-only; a link is removed itself.
// Returns whether it is gone.
bool DeleteWritableFile(const std::string& fileName);

struct FolderEntry {
    std::string Name;
    bool IsPlainFile = false;  // a regular file itself, not a link to one
    bool IsHiddenOrSystem = false;
};

// The entries of the working folder, in the system's order; empty when it cannot be searched.
std::vector<FolderEntry> ListWorkingFolder();

// Code page 932 conversion. A character the target cannot hold becomes "?".
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

#ifndef _WIN32
// Maps a POSIX errno value to the Windows code of the same meaning; an errno without one
// becomes kUnmappedErrnoBit | errno, a number no Windows code uses (Windows keeps the bit for
// codes of applications). Only the POSIX side uses it.
inline constexpr int kUnmappedErrnoBit = 0x20000000;
int WindowsCodeFromErrno(int errnoValue);
#endif

}  // namespace questionnaire::platform
