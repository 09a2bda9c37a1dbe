// The system calls under the platform layer, one implementation per system
// (platform_posix.cpp, platform_win32.cpp). The rules over them live once, in
// platform_rules.cpp. Failures are thrown as IoError with the Windows-numbered code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace questionnaire::platform::system_calls {

// The longest computer name the system keeps unique, in CP932 bytes.
extern const std::size_t kComputerNameMaxBytes;

// The system's name for this computer in CP932 (may hold a domain after a dot), empty if none.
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

// Seconds since the file (never a link's target) last changed; nothing when it is gone.
std::optional<std::int64_t> SecondsSinceModified(const std::string& fileName);

// Creates fileName, which must not exist, with the bytes, synced to the disk. It takes the
// permissions (POSIX: mode, owner and group where allowed; Windows: attributes) of the file
// modelName when that exists. A failure may leave fileName behind.
void WriteNewFile(const std::string& fileName, std::string_view bytes,
                  const std::string& modelName);

// Renames from over to in one step, durably where the system can.
void MoveOver(const std::string& from, const std::string& to);

// Removes a file (a link itself, never its target). Returns whether it is gone.
bool RemoveFile(const std::string& fileName);

}  // namespace questionnaire::platform::system_calls
