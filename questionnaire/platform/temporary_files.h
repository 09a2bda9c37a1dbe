// Names of the temporary files the atomic writer creates beside its target. The name tells
// which target and which process it belongs to, so a later write of the same target can
// remove what a killed writer left behind. It starts with "." and ends with ".tmp", so it is
// never listed as an answer file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace questionnaire::platform {

std::string TemporaryFileName(std::string_view target, std::uint64_t processId,
                              std::uint64_t unique);

// The process id in a temporary file name of the given target; nothing for any other name.
std::optional<std::uint64_t> TemporaryFileOwner(std::string_view name, std::string_view target);

}  // namespace questionnaire::platform
