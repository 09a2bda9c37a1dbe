// The system calls under the platform layer, one implementation per system: platform_posix.cpp
// and platform_win32.cpp, and the code page 932 conversion in cp932_conversion_posix.cpp (iconv)
// and cp932_conversion_win32.cpp. The rules over them, every entry point of platform.h, live
// once, in platform_rules.cpp. Failures are thrown as IoError with the Windows-numbered code
// (POSIX: through errno_codes.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "replace_retry.h"

namespace questionnaire::platform::system_calls {

// The longest computer name the system keeps unique, in CP932 bytes.
extern const std::size_t kComputerNameMaxBytes;

// True when the system's file names are CP932 texts themselves (Windows, through the wide
// calls); false when they are the file system's bytes, UTF-8 by convention (POSIX).
extern const bool kFileNamesInCp932;

// Code page 932 conversion. A character the target cannot hold becomes "?".
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// The system's own name for this computer in UTF-8 (may hold a domain after a dot), empty if
// none.
std::string HostName();

// Bytes that tell this computer apart from every other writer of the folder, including a
// process namespace of its own on the same host whose process ids mean something else.
std::string ThisComputerIdentity();

std::uint64_t ThisProcessId();

// True when no process of this computer has the id.
bool ProcessIsGone(std::uint64_t processId);

// The names in the working folder that may be temporary files of the target
// (at least every name starting with "." + target + ".").
std::vector<std::string> TemporaryFileCandidates(const std::string& target);

// When the file (never a link's target) last changed, in seconds on the clock of the file system
// that holds it (from an origin of the system's own); nothing when it is gone.
std::optional<std::int64_t> ModifiedAtSeconds(const std::string& fileName);

// Creates fileName, which must not exist, with the bytes, synced to the disk. It takes the
// permissions (POSIX: mode, owner and group where allowed, extended attributes; Windows:
// attributes and access control list) of the file modelName when that exists and its
// permissions can be read, else those the system gives a new file; on POSIX only once every
// byte is written, the file being readable by its owner alone until then. A failure may leave
// fileName behind.
void WriteNewFile(const std::string& fileName, std::string_view bytes,
                  const std::string& modelName);

// How this system's replace is tried again: kPosixReplaceRetry or kWindowsReplaceRetry.
extern const ReplaceRetry& kReplaceRetry;

// One attempt to rename from over to in one step, durably where the system can: its failure,
// nothing when it is done. Throws IoError when the rename is done but cannot be made durable.
std::optional<AttemptFailure> MoveOverOnce(const std::string& from, const std::string& to);

// One attempt to rename from to the name to while that name is free, durably where the system
// can: its failure (one of the retry's NameTakenFailures when the name is taken), nothing when it
// is done. Throws IoError when the rename is done but cannot be made durable.
std::optional<AttemptFailure> MoveOntoFreeNameOnce(const std::string& from, const std::string& to);

// True when the name is held by a deletion still pending because the file is open elsewhere: it
// is listed, but cannot be opened or created (Linux cifs keeps a deleted file's name until its
// last handle closes, and then removes whatever file holds the name). Never on Windows, which
// refuses a rename onto such a name.
bool DeletionPending(const std::string& fileName);

// True when another program holds the file open so that it can be neither deleted nor replaced:
// a Windows program chooses what it shares of a file it opens. Never on POSIX, whose programs
// cannot open a file so (a network mount that refuses to replace a file open on its server says
// EBUSY, a sharing violation itself).
bool HeldOpenElsewhere(const std::string& fileName);

// Removes a file (a link itself, never its target). Returns whether it is gone (true also when
// the name was free).
bool RemoveFile(const std::string& fileName);

// A plain file as one examination of it found it; the identity without its content.
struct FileStatus {
    FileIdentity Identity;
    bool ReadOnly = false;
};

// The status of a plain file (never a link's target); nothing when the name holds no plain file.
std::optional<FileStatus> StatusOfPlainFile(const std::string& fileName);

// The status of a file OpenPlainFileForReading opened.
FileStatus StatusOfOpenFile(std::intptr_t file);

// Removes the plain file at fileName when chosen(its status, the file open for reading) holds,
// examining and removing one and the same file, so that a file that takes the name meanwhile
// stays. The file is opened for reading only when readIt is true (the open file is nothing
// otherwise); one that cannot be opened so is not removed. POSIX moves the file aside to
// asideName (a free temporary file name) to examine it, and puts it back unless chosen; when a
// newer file has taken the name meanwhile, the one moved aside is removed instead. Windows
// examines, reads and removes it through one handle. Returns whether the chosen file was removed.
bool RemoveFileIf(
    const std::string& fileName, const std::string& asideName, bool readIt,
    const std::function<bool(const FileStatus&, std::optional<std::intptr_t> openFile)>& chosen);

// Opens a file of the working folder for reading, so that others may still read it. The open
// never blocks and never follows a symbolic link. Gives the open file when the name holds a plain
// file, nothing for anything else (a folder, a link, a FIFO, a device). Throws IoError.
std::optional<std::intptr_t> OpenPlainFileForReading(const std::string& fileName);

// One read of up to size bytes from a file OpenPlainFileForReading opened: how many were read,
// 0 at the end; nothing when a signal interrupted the read before any byte came. Throws IoError.
std::optional<std::size_t> ReadOnce(std::intptr_t file, char* buffer, std::size_t size);

void CloseFile(std::intptr_t file);

// True when the file exists and is read-only (the read-only attribute on Windows, no write
// permission bit at all on POSIX).
bool IsReadOnlyFile(const std::string& fileName);

// Every entry of the working folder, "." and ".." among them where the system lists them, in
// the system's order. A folder that cannot be listed, or whose listing fails part-way, throws
// IoError: a share that stalls must not pass for an empty folder.
std::vector<FolderEntry> FolderEntries();

}  // namespace questionnaire::platform::system_calls
