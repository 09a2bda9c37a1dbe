// Any bytes as a target name, a folder entry's name and a writer: the leftover-name parser and
// the answer-file rule agree with small models written here from the rules, and every name the
// atomic writer makes parses back to its writer and is never taken for an answer file.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "questionnaire/platform/temporary_files.h"
#include "tally/core/answer_listing.h"

namespace {

namespace platform = questionnaire::platform;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) {
        return false;
    }
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (Lower(text[text.size() - tail.size() + i]) != tail[i]) {
            return false;
        }
    }
    return true;
}

// ".<target>.<8 lower hex>-<a 64-bit number in decimal>-<16 lower hex>.tmp"
std::optional<platform::TemporaryFileWriter> ModelWriterOf(std::string_view name,
                                                           std::string_view target) {
    const std::string prefix = "." + std::string(target) + ".";
    const std::string_view suffix = ".tmp";
    if (name.size() < prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix) {
        return std::nullopt;
    }
    const std::string_view middle =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Split at every dash: exactly three fields.
    std::string fields[3];
    std::size_t field = 0;
    for (const char c : middle) {
        if (c == '-') {
            if (++field == 3) {
                return std::nullopt;
            }
        } else {
            fields[field] += c;
        }
    }
    if (field != 2 || fields[0].size() != 8 || fields[1].empty() || fields[1].size() > 20 ||
        fields[2].size() != 16) {
        return std::nullopt;
    }
    std::uint64_t computer = 0;
    for (const char c : fields[0] + fields[2]) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && !(c >= 'a' && c <= 'f')) {
            return std::nullopt;
        }
    }
    for (const char c : fields[0]) {
        computer = computer * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    for (const char c : fields[1]) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    // Any 64-bit number, nothing larger.
    std::uint64_t process = 0;
    try {
        process = std::stoull(fields[1]);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
    return platform::TemporaryFileWriter{static_cast<std::uint32_t>(computer), process};
}

// Plain, ends in ".ans" with letter case ignored, and not hidden unless it is ".ans" itself.
bool ModelIsAnswerFile(std::string_view name, bool plain, bool hidden) {
    return plain && EndsWithIgnoringCase(name, ".ans") && (!hidden || name.size() == 4);
}

std::uint64_t Number(std::string_view bytes) {
    std::uint64_t value = 0;
    for (const char c : bytes.substr(0, 8)) {
        value = value << 8 | static_cast<unsigned char>(c);
    }
    return value;
}

}  // namespace

// Input: <flags> <target length> <target> <rest: the entry's name; its first 20 bytes also
// give the writer and the unique number of a made name>.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto flags = static_cast<unsigned char>(input[0]);
    const std::size_t targetLength =
        std::min<std::size_t>(static_cast<unsigned char>(input[1]), size - 2);
    const std::string_view target = input.substr(2, targetLength);
    const std::string_view name = input.substr(2 + targetLength);

    Require(platform::TemporaryFileWriterOf(name, target) == ModelWriterOf(name, target));
    const platform::FolderEntry entry{std::string(name), (flags & 1) != 0, (flags & 2) != 0};
    Require(tally::IsAnswerFile(entry) ==
            ModelIsAnswerFile(name, entry.IsPlainFile, entry.IsHiddenOrSystem));

    const platform::TemporaryFileWriter writer{
        static_cast<std::uint32_t>(Number(name)),
        Number(name.substr(std::min<std::size_t>(4, name.size())))};
    const std::string made = platform::TemporaryFileName(
        target, writer, Number(name.substr(std::min<std::size_t>(12, name.size()))));
    Require(platform::TemporaryFileWriterOf(made, target) == writer);
    // Listed as it would be on POSIX (its dot hides it) or on Windows (no hidden attribute).
    Require(!tally::IsAnswerFile({made, true, true}) && !tally::IsAnswerFile({made, true, false}));
    return 0;
}
