// The system calls under the platform layer, one implementation per system
// (platform_posix.cpp, platform_win32.cpp). The rules over them live once, in
// platform_rules.cpp. Failures are thrown as IoError with the Windows-numbered code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace questionnaire::platform::system_calls {

// The longest computer name the system keeps unique, in CP932 bytes.
extern const std::size_t kComputerNameMaxBytes;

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
// attributes and access control list) of the file modelName when that exists, else those the
// system gives a new file; on POSIX only once every byte is written, the file being readable by
// its owner alone until then. A failure may leave fileName behind.
void WriteNewFile(const std::string& fileName, std::string_view bytes,
                  const std::string& modelName);

// Renames from over to in one step, durably where the system can.
void MoveOver(const std::string& from, const std::string& to);

// Removes a file (a link itself, never its target). Returns whether it is gone.
bool RemoveFile(const std::string& fileName);

// A plain file as one examination of it found it.
struct FileStatus {
    FileIdentity Identity;
    bool ReadOnly = false;
};

// The status of a plain file (never a link's target); nothing when the name holds no plain file.
std::optional<FileStatus> StatusOfPlainFile(const std::string& fileName);

// Removes the plain file at fileName when chosen(its status) holds, examining and removing one
// and the same file, so that a file that takes the name meanwhile stays. POSIX moves the file
// aside to asideName (a free temporary file name) to examine it, and puts it back unless chosen;
// when a newer file has taken the name meanwhile, the one moved aside is removed instead. Windows
// examines and removes it through one handle. Returns whether the chosen file was removed.
bool RemoveFileIf(const std::string& fileName, const std::string& asideName,
                  const std::function<bool(const FileStatus&)>& chosen);

}  // namespace questionnaire::platform::system_calls
