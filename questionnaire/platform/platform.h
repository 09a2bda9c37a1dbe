// The thin layer over the operating system. Every entry point here is defined once, in
// platform_rules.cpp, over the system calls of system_calls.h, which each system implements.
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

namespace questionnaire {
class IoError;
}  // namespace questionnaire

namespace questionnaire::platform {

// The computer's short network name: on POSIX the whole host name up to its first dot, on
// Windows the computer name (at most 15 bytes in CP932, the name Windows keeps unique).
struct SystemComputerName {
    // The name in CP932, empty when the system has none; a character code page 932 cannot
    // hold is "?".
    std::string Cp932;
    // False when a character of the system's name had no CP932 form.
    bool Exact = true;
    // Eight lowercase hexadecimal digits of a hash of the system's own name (its UTF-8 bytes up
    // to the first dot), the same on every system: it tells apart names that differ only in
    // characters a file name cannot keep.
    std::string Tag;
};

// This computer's name.
SystemComputerName ComputerName();

// This computer's tag, as its temporary file names carry it: a hash of what tells this computer
// apart from every other writer of the folder.
std::uint32_t ThisComputerTag();

// The computer name made from the system's own name for a computer, in UTF-8.
SystemComputerName ComputerNameFromSystemName(std::string_view utf8);

// The system's file name for a CP932 text, such as a computer name or a fixed file name.
std::string FileNameFromText(std::string_view text);

// True when Windows takes the name for a device: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to
// COM9 or LPT0 to LPT9 in any letter case, before any extension, trailing spaces and dots
// ("con.ans", "CON .ans"). On POSIX such names are plain names; on Windows the platform layer
// reaches the file of such a name through the "\\?\" form of its full path, never the device.
bool IsWindowsDeviceName(std::string_view fileName);

// A file name as the user reads it, in UTF-8.
std::string FileNameToUtf8(std::string_view fileName);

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
// The temporary file is written readable by its owner alone and takes its permissions only once
// every byte is written. The new file keeps the old one's permissions (POSIX: mode, owner and
// group where the process may set them, and the extended attributes, POSIX ACLs among them;
// Windows: attributes and the access control list, unless that list would keep the writer from
// writing or deleting the file); a new file, or one whose old permissions cannot be read, gets
// what the system gives a new file. On POSIX the folder is synced after the rename. A temporary
// file that cannot be removed after a failure goes with a later write of this process.
void ReplaceFileAtomically(const std::string& fileName, std::string_view bytes);

// True when the file exists and is read-only (the read-only attribute on Windows,
// no write permission bit at all on POSIX).
bool IsReadOnlyFile(const std::string& fileName);

// How many of a file's first bytes its identity keeps: an answer file is far smaller.
inline constexpr std::size_t kIdentityContentBytes = 64 * 1024;

// What tells a file apart from any file that later takes its name: where it lies (POSIX: device
// and inode; Windows: volume serial number and file index), its last modification time (POSIX:
// in nanoseconds; Windows: last write time), its size, and its first bytes. The bytes decide
// where the rest says nothing: on a FUSE mount (sshfs) a file another computer writes under the
// name keeps the inode number of the path, and times have whole seconds.
struct FileIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t File = 0;
    std::int64_t Modified = 0;
    std::uint64_t Size = 0;
    // The first kIdentityContentBytes bytes; nothing when this process cannot read the file.
    std::optional<std::string> Content;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of a plain file of the working folder (never a link's target), taken from one
// opening of it; nothing when the name holds no plain file.
std::optional<FileIdentity> IdentityOfPlainFile(const std::string& fileName);

// Deletes a file of the working folder only when it is still the file of that identity, its
// bytes included, and it is not read-only: a file written under the name since the identity was
// taken stays. On POSIX the file is first renamed aside under a temporary file name, checked
// there, and removed or put back; when a newer file has taken the name meanwhile, the older one
// is removed, because the newer one wins. Returns whether the file was deleted.
bool DeleteListedFile(const std::string& fileName, const FileIdentity& identity);

struct FolderEntry {
    std::string Name;
    bool IsPlainFile = false;  // a regular file itself, not a link to one
    bool IsHiddenOrSystem = false;
};

// The entries of the working folder, in the system's order. Throws IoError when the folder
// cannot be listed or its listing fails part-way, never passing that off as an empty folder.
std::vector<FolderEntry> ListWorkingFolder();

// After a failed look at a file of the working folder (the attempt-th): true when the file read
// as stale (ESTALE, 1006; kernel NFS, a file replaced between its opening and its reading) and
// may be looked at again by name, within the bound of retry_rules.h. It first pauses and lists
// the folder: an NFS client opens a name again on the file it has cached for it, stale as well,
// until a listing gives the name the file it holds now.
bool MayLookAgainAfterStale(const IoError& error, int attempt);

// Code page 932 conversion. A character the target cannot hold becomes "?"; the characters of
// kOtherCp932Forms (cp932_forms.h: 〜 as U+301C and the like) take their code page 932 bytes.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

}  // namespace questionnaire::platform
