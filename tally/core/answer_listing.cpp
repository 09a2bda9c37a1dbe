#include "answer_listing.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "questionnaire/platform/platform.h"

namespace tally {

namespace {

namespace platform = questionnaire::platform;

constexpr unsigned char FoldAsciiCase(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

bool HasAnswerExtension(std::string_view name) {
    constexpr std::string_view kExtension = ".ans";
    if (name.size() < kExtension.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - kExtension.size());
    return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
        return FoldAsciiCase(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
    });
}

// Case ignored first; the raw bytes decide between names that differ only in case, so two
// listings of the same folder always come out in the same order.
bool ListedBefore(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = FoldAsciiCase(static_cast<unsigned char>(a[i]));
        const unsigned char y = FoldAsciiCase(static_cast<unsigned char>(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    return a < b;
}

}  // namespace

std::vector<std::string> ListAnswerFiles() {
    std::vector<platform::FolderEntry> entries = platform::ListWorkingFolder();
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (auto& entry : entries) {
        if (entry.IsPlainFile && !entry.IsHiddenOrSystem && HasAnswerExtension(entry.Name)) {
            names.push_back(std::move(entry.Name));
        }
    }
    std::sort(names.begin(), names.end(), ListedBefore);
    return names;
}

void DeleteAnswerFiles() {
    for (const std::string& name : ListAnswerFiles()) {
        // A file that stays (read-only, in use, already gone) is counted again by the next tally.
        platform::DeleteWritableFile(name);
    }
}

}  // namespace tally
