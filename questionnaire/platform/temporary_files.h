// Names of the temporary files the atomic writer creates beside its target. The name tells
// which target, which computer and which process it belongs to, so a later write of the same
// target can remove what a killed writer left behind without touching a file another computer
// is still writing. It starts with "." and ends with ".tmp", so it is never listed as an
// answer file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace questionnaire::platform {

struct TemporaryFileWriter {
    // A short tag of the computer (on Linux: of the host and its process namespace).
    std::uint32_t Computer = 0;
    std::uint64_t ProcessId = 0;
    bool operator==(const TemporaryFileWriter&) const = default;
};

// ".<target>.<computer, 8 hex digits>-<process id>-<16 hex digits>.tmp"
std::string TemporaryFileName(std::string_view target, TemporaryFileWriter writer,
                              std::uint64_t unique);

// The writer named by a temporary file name of the given target; nothing for any other name.
std::optional<TemporaryFileWriter> TemporaryFileWriterOf(std::string_view name,
                                                         std::string_view target);

// Another computer's leftover is only taken for abandoned when it has not changed for this long,
// on the shared folder's own clock: its writer cannot be asked whether it still runs.
inline constexpr std::int64_t kAbandonedAfterSeconds = 60 * 60;

}  // namespace questionnaire::platform
