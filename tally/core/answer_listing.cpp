#include "answer_listing.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "questionnaire/answer_sheet.h"
#include "questionnaire/platform/platform.h"

namespace tally {

namespace {

namespace platform = questionnaire::platform;

constexpr unsigned char FoldAsciiCase(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// The answer program writes the extension in lower case; letter case is ignored here.
constexpr std::string_view kExtension = questionnaire::kAnswerFileExtension;

bool HasAnswerExtension(std::string_view name) {
    if (name.size() < kExtension.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - kExtension.size());
    return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
        return FoldAsciiCase(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
    });
}

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        c = static_cast<char>(FoldAsciiCase(static_cast<unsigned char>(c)));
    }
    return folded;
}

// The listing's order: case ignored first; the raw bytes decide between names that differ only
// in case, so two listings of the same folder always come out in the same order.
struct Listed {
    std::string Key;
    std::string Name;
    bool operator<(const Listed& other) const {
        return Key != other.Key ? Key < other.Key : Name < other.Name;
    }
};

bool ListedBefore(const std::string& first, const std::string& second) {
    return Listed{FoldedName(first), first} < Listed{FoldedName(second), second};
}

}  // namespace

bool IsAnswerFile(const questionnaire::platform::FolderEntry& entry) {
    if (!entry.IsPlainFile || !HasAnswerExtension(entry.Name)) {
        return false;
    }
    // A computer without a name writes ".ans", which a leading dot would hide on POSIX.
    return !entry.IsHiddenOrSystem || entry.Name.size() == kExtension.size();
}

std::vector<std::string> ListAnswerFiles() {
    // Each name is folded once.
    std::vector<Listed> listed;
    for (auto& entry : platform::ListWorkingFolder()) {
        if (IsAnswerFile(entry)) {
            listed.push_back({FoldedName(entry.Name), std::move(entry.Name)});
        }
    }
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> names;
    names.reserve(listed.size());
    for (Listed& item : listed) {
        names.push_back(std::move(item.Name));
    }
    return names;
}

std::vector<std::string> ListedInEither(const std::vector<std::string>& first,
                                        const std::vector<std::string>& second) {
    std::vector<std::string> names;
    names.reserve(first.size());
    std::set_union(first.begin(), first.end(), second.begin(), second.end(),
                   std::back_inserter(names), ListedBefore);
    return names;
}

std::vector<ListedAnswerFile> ListAnswerFilesForDeletion() {
    std::vector<ListedAnswerFile> listed;
    for (std::string& name : ListAnswerFiles()) {
        // A file gone or swapped for no plain file since the folder was read is not listed.
        if (const auto identity = platform::IdentityOfPlainFile(name)) {
            listed.push_back({std::move(name), *identity});
        }
    }
    return listed;
}

void DeleteListedAnswerFiles(const std::vector<ListedAnswerFile>& listed) {
    for (const ListedAnswerFile& file : listed) {
        // A file that stays (read-only, in use, written again, already gone) is counted again by
        // the next tally.
        platform::DeleteListedFile(file.Name, file.Identity);
    }
}

void DeleteAnswerFiles() {
    DeleteListedAnswerFiles(ListAnswerFilesForDeletion());
}

}  // namespace tally
