#include "temporary_files.h"

#include <cstdio>

namespace questionnaire::platform {

namespace {

constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kUniqueDigits = 16;

bool AllOf(std::string_view text, bool (*test)(char)) {
    for (const char c : text) {
        if (!test(c)) {
            return false;
        }
    }
    return !text.empty();
}

}  // namespace

std::string TemporaryFileName(std::string_view target, std::uint64_t processId,
                              std::uint64_t unique) {
    char tail[48];
    std::snprintf(tail, sizeof tail, "%llu-%016llx", static_cast<unsigned long long>(processId),
                  static_cast<unsigned long long>(unique));
    std::string name = ".";
    name += target;
    name += '.';
    name += tail;
    name += kSuffix;
    return name;
}

std::optional<std::uint64_t> TemporaryFileOwner(std::string_view name, std::string_view target) {
    // ".<target>.<process id>-<16 hex digits>.tmp", nothing else.
    if (name.size() < target.size() + 2 + kSuffix.size() || name[0] != '.' ||
        name.substr(1, target.size()) != target || name[1 + target.size()] != '.' ||
        name.substr(name.size() - kSuffix.size()) != kSuffix) {
        return std::nullopt;
    }
    std::string_view tail = name.substr(target.size() + 2);
    tail.remove_suffix(kSuffix.size());
    const std::size_t dash = tail.find('-');
    if (dash == std::string_view::npos || dash > 19) {
        return std::nullopt;
    }
    const std::string_view processId = tail.substr(0, dash);
    const std::string_view unique = tail.substr(dash + 1);
    if (!AllOf(processId, [](char c) { return c >= '0' && c <= '9'; }) ||
        unique.size() != kUniqueDigits ||
        !AllOf(unique, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : processId) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

}  // namespace questionnaire::platform
