#include "temporary_files.h"

#include <cstdio>

namespace questionnaire::platform {

namespace {

constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kComputerDigits = 8;
constexpr std::size_t kUniqueDigits = 16;
constexpr std::size_t kMaxProcessIdDigits = 20;  // every 64-bit number

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLowerHexDigit(char c) {
    return IsDecimalDigit(c) || (c >= 'a' && c <= 'f');
}

bool AllOf(std::string_view text, bool (*test)(char)) {
    for (const char c : text) {
        if (!test(c)) {
            return false;
        }
    }
    return !text.empty();
}

std::uint64_t NumberOf(std::string_view digits, unsigned base) {
    std::uint64_t value = 0;
    for (const char c : digits) {
        const unsigned digit = IsDecimalDigit(c) ? static_cast<unsigned>(c - '0')
                                                 : static_cast<unsigned>(c - 'a') + 10;
        value = value * base + digit;
    }
    return value;
}

}  // namespace

std::string TemporaryFileName(std::string_view target, TemporaryFileWriter writer,
                              std::uint64_t unique) {
    char tail[64];
    std::snprintf(
        tail, sizeof tail, "%08lx-%llu-%016llx", static_cast<unsigned long>(writer.Computer),
        static_cast<unsigned long long>(writer.ProcessId), static_cast<unsigned long long>(unique));
    std::string name = ".";
    name += target;
    name += '.';
    name += tail;
    name += kSuffix;
    return name;
}

std::optional<TemporaryFileWriter> TemporaryFileWriterOf(std::string_view name,
                                                         std::string_view target) {
    if (name.size() < target.size() + 2 + kSuffix.size() || name[0] != '.' ||
        name.substr(1, target.size()) != target || name[1 + target.size()] != '.' ||
        name.substr(name.size() - kSuffix.size()) != kSuffix) {
        return std::nullopt;
    }
    std::string_view tail = name.substr(target.size() + 2);
    tail.remove_suffix(kSuffix.size());
    // <computer>-<process id>-<unique>
    const std::size_t firstDash = tail.find('-');
    const std::size_t lastDash = tail.rfind('-');
    if (firstDash != kComputerDigits || lastDash == firstDash ||
        tail.size() - lastDash - 1 != kUniqueDigits) {
        return std::nullopt;
    }
    const std::string_view computer = tail.substr(0, firstDash);
    const std::string_view processId = tail.substr(firstDash + 1, lastDash - firstDash - 1);
    const std::string_view unique = tail.substr(lastDash + 1);
    if (!AllOf(computer, IsLowerHexDigit) || !AllOf(unique, IsLowerHexDigit) ||
        !AllOf(processId, IsDecimalDigit) || processId.size() > kMaxProcessIdDigits) {
        return std::nullopt;
    }
    constexpr std::string_view kLargestProcessId = "18446744073709551615";
    if (processId.size() == kLargestProcessId.size() && processId > kLargestProcessId) {
        return std::nullopt;
    }
    return TemporaryFileWriter{static_cast<std::uint32_t>(NumberOf(computer, 16)),
                               NumberOf(processId, 10)};
}

}  // namespace questionnaire::platform
