// The platform layer's rules, the same on every system: every entry point of platform.h, over the
// system calls of system_calls.h, which hold what differs.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "../cp932.h"
#include "../errors.h"
#include "platform.h"
#include "system_calls.h"
#include "temporary_files.h"

namespace questionnaire::platform {

namespace {

namespace sys = system_calls;

// FNV-1a: the same tag for the same identity in every process and on every system.
std::uint32_t ShortTag(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

std::string UniqueTemporaryName(const std::string& fileName) {
    thread_local std::mt19937_64 generator{std::random_device{}() ^ (sys::ThisProcessId() << 32)};
    return TemporaryFileName(fileName, {ThisComputerTag(), sys::ThisProcessId()}, generator());
}

// Removes the temporary files of this target that a killed writer of this computer left
// behind: this computer's writers can be asked whether they still run. Returns the temporary
// files of other computers, whose writers cannot be asked.
std::vector<std::string> RemoveThisComputersLeftovers(const std::string& fileName) {
    const std::uint32_t thisComputer = ThisComputerTag();
    std::vector<std::string> otherComputers;
    for (std::string& name : sys::TemporaryFileCandidates(fileName)) {
        const auto writer = TemporaryFileWriterOf(name, fileName);
        if (!writer) {
            continue;
        }
        if (writer->Computer != thisComputer) {
            otherComputers.push_back(std::move(name));
        } else if (writer->ProcessId != sys::ThisProcessId() &&
                   sys::ProcessIsGone(writer->ProcessId)) {
            sys::RemoveFile(name);
        }
    }
    return otherComputers;
}

// Removes another computer's temporary files once they have not changed for an hour. The hour
// is measured on the folder's own clock, the modification time of a file this process has just
// written there, so a computer whose clock runs ahead never takes a file still being written
// for an old one.
void RemoveAbandonedLeftovers(const std::vector<std::string>& names,
                              const std::string& justWritten) {
    const auto folderNow = sys::ModifiedAtSeconds(justWritten);
    if (!folderNow) {
        return;
    }
    for (const std::string& name : names) {
        const auto modified = sys::ModifiedAtSeconds(name);
        if (modified && *folderNow - *modified > kAbandonedAfterSeconds) {
            sys::RemoveFile(name);
        }
    }
}

std::string HexTag(std::uint32_t tag) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(tag));
    return digits;
}

}  // namespace

std::uint32_t ThisComputerTag() {
    static const std::uint32_t tag = ShortTag(sys::ThisComputerIdentity());
    return tag;
}

std::string FileNameFromText(std::string_view text) {
    return sys::kFileNamesInCp932 ? std::string(text) : Cp932ToUtf8(text);
}

std::string FileNameToUtf8(std::string_view fileName) {
    return sys::kFileNamesInCp932 ? Cp932ToUtf8(fileName) : std::string(fileName);
}

std::string Cp932ToUtf8(std::string_view cp932) {
    return sys::Cp932ToUtf8(cp932);
}

std::string Utf8ToCp932(std::string_view utf8) {
    return sys::Utf8ToCp932(utf8);
}

SystemComputerName ComputerNameFromSystemName(std::string_view utf8) {
    const std::string_view shortName = utf8.substr(0, utf8.find('.'));
    const std::string cp932 = Utf8ToCp932(shortName);
    SystemComputerName name;
    name.Cp932 = std::string(Cp932Prefix(cp932, sys::kComputerNameMaxBytes));
    name.Exact = Cp932ToUtf8(cp932) == shortName;
    name.Tag = HexTag(ShortTag(shortName));
    return name;
}

SystemComputerName ComputerName() {
    return ComputerNameFromSystemName(sys::HostName());
}

InputFile::InputFile(const std::string& fileName) {
    if (const auto file = sys::OpenPlainFileForReading(fileName)) {
        handle_ = *file;
    }
}

InputFile::~InputFile() {
    if (IsPlainFile()) {
        sys::CloseFile(handle_);
    }
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    if (!IsPlainFile()) {
        return 0;
    }
    for (;;) {
        // Interrupted before any byte came: read again.
        if (const auto count = sys::ReadOnce(handle_, buffer, size)) {
            return *count;
        }
    }
}

void InputFile::RequirePlainFile() const {
    if (!IsPlainFile()) {
        throw IoError(system_error_code::AccessDenied);
    }
}

namespace {

std::string ReadToTheEnd(InputFile& file) {
    std::string content;
    char buffer[65536];
    while (const std::size_t count = file.Read(buffer, sizeof buffer)) {
        content.append(buffer, count);
    }
    return content;
}

}  // namespace

std::optional<std::string> ReadPlainFile(const std::string& fileName) {
    InputFile file(fileName);
    if (!file.IsPlainFile()) {
        return std::nullopt;
    }
    return ReadToTheEnd(file);
}

std::string ReadWholeFile(const std::string& fileName) {
    InputFile file(fileName);
    file.RequirePlainFile();
    return ReadToTheEnd(file);
}

bool IsReadOnlyFile(const std::string& fileName) {
    return sys::IsReadOnlyFile(fileName);
}

std::vector<FolderEntry> ListWorkingFolder() {
    std::vector<FolderEntry> entries = sys::FolderEntries();
    std::erase_if(entries,
                  [](const FolderEntry& entry) { return entry.Name == "." || entry.Name == ".."; });
    return entries;
}

void ReplaceFileAtomically(const std::string& fileName, std::string_view bytes) {
    // Root may write anything; a read-only file still means "leave it as it is".
    if (IsReadOnlyFile(fileName)) {
        throw IoError(system_error_code::AccessDenied);
    }
    // This computer's leftovers go before the write, so that they never fill the disk; another
    // computer's once this write's own temporary file shows the folder's clock.
    const std::vector<std::string> otherComputers = RemoveThisComputersLeftovers(fileName);
    const std::string temporaryName = UniqueTemporaryName(fileName);
    try {
        sys::WriteNewFile(temporaryName, bytes, fileName);
        RemoveAbandonedLeftovers(otherComputers, temporaryName);
        sys::MoveOver(temporaryName, fileName);
    } catch (...) {
        sys::RemoveFile(temporaryName);
        throw;
    }
}

std::optional<FileIdentity> IdentityOfPlainFile(const std::string& fileName) {
    const auto status = sys::StatusOfPlainFile(fileName);
    if (!status) {
        return std::nullopt;
    }
    return status->Identity;
}

bool DeleteListedFile(const std::string& fileName, const FileIdentity& identity) {
    const auto theListedWritableFile = [&identity](const sys::FileStatus& status) {
        return status.Identity == identity && !status.ReadOnly;
    };
    // A file that is plainly not the one listed, or read-only, is left where it is; otherwise the
    // system examines and removes it as one file.
    const auto status = sys::StatusOfPlainFile(fileName);
    if (!status || !theListedWritableFile(*status)) {
        return false;
    }
    return sys::RemoveFileIf(fileName, UniqueTemporaryName(fileName), theListedWritableFile);
}

}  // namespace questionnaire::platform
