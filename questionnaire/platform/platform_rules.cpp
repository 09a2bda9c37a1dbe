// The platform layer's rules, the same on every system: every entry point of platform.h, over the
// system calls of system_calls.h, which hold what differs.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "../cp932.h"
#include "../errors.h"
#include "cp932_forms.h"
#include "platform.h"
#include "replace_retry.h"
#include "retry_rules.h"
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

// Temporary files of this process that a failed write could not remove (a network mount that
// fails for a while): every later write tries again.
class UnremovedTemporaryFiles {
  public:
    void Add(std::string name) {
        const std::lock_guard lock(mutex_);
        names_.push_back(std::move(name));
    }
    void RemoveNow() {
        const std::lock_guard lock(mutex_);
        std::erase_if(names_, [](const std::string& name) { return sys::RemoveFile(name); });
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> names_;
};

UnremovedTemporaryFiles& Unremoved() {
    static UnremovedTemporaryFiles files;
    return files;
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

bool IsWindowsDeviceName(std::string_view fileName) {
    std::string_view base = fileName.substr(0, fileName.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    std::string name;
    for (const char c : base) {
        name += upper(c);
    }
    // CreateFile opens CONIN$ and CONOUT$ as the console's input and output.
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" ||
        name == "CONOUT$") {
        return true;
    }
    return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) &&
           name[3] >= '0' && name[3] <= '9';
}

std::string FileNameToUtf8(std::string_view fileName) {
    return sys::kFileNamesInCp932 ? Cp932ToUtf8(fileName) : std::string(fileName);
}

std::string Cp932ToUtf8(std::string_view cp932) {
    return sys::Cp932ToUtf8(cp932);
}

std::string Utf8ToCp932(std::string_view utf8) {
    return sys::Utf8ToCp932(WithCp932Forms(utf8));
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

namespace {

// Reads up to size bytes of an open file; 0 at the end.
std::size_t ReadSome(std::intptr_t file, char* buffer, std::size_t size) {
    for (;;) {
        // Interrupted before any byte came: read again.
        if (const auto count = sys::ReadOnce(file, buffer, size)) {
            return *count;
        }
    }
}

// The first kIdentityContentBytes bytes of an open file, kept in no more memory than they take:
// a listing holds one per answer file.
std::string IdentityContent(std::intptr_t file) {
    std::vector<char> buffer(kIdentityContentBytes);
    std::size_t size = 0;
    while (size < buffer.size()) {
        const std::size_t count = ReadSome(file, buffer.data() + size, buffer.size() - size);
        if (count == 0) {
            break;
        }
        size += count;
    }
    return std::string(buffer.data(), size);
}

}  // namespace

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    if (!IsPlainFile()) {
        return 0;
    }
    return ReadSome(handle_, buffer, size);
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

bool MayLookAgainAfterStale(const IoError& error, int attempt) {
    if (error.SystemCode() != system_error_code::FileInvalid ||
        attempt >= kStaleReadTries.Attempts) {
        return false;
    }
    std::this_thread::sleep_for(kStaleReadTries.Pause);
    try {
        static_cast<void>(sys::FolderEntries());
    } catch (const IoError&) {
        // The next look at the file tells.
    }
    return true;
}

std::vector<FolderEntry> ListWorkingFolder() {
    std::vector<FolderEntry> entries = sys::FolderEntries();
    std::erase_if(entries,
                  [](const FolderEntry& entry) { return entry.Name == "." || entry.Name == ".."; });
    return entries;
}

const ReplaceRetry kPosixReplaceRetry{{EBUSY, EEXIST},
                                      kPosixReplaceTries.Attempts,
                                      kPosixReplaceTries.Pause,
                                      false,
                                      {EEXIST},
                                      {EACCES},
                                      {EEXIST},
                                      {ENOENT}};

const ReplaceRetry kWindowsReplaceRetry{
    {system_error_code::AccessDenied, system_error_code::SharingViolation,
     system_error_code::LockViolation},
    kWindowsReplaceTries.Attempts,
    kWindowsReplaceTries.Pause,
    true,
    {},
    {},
    {},
    {}};

void ReplaceRetried(const ReplaceRetry& retry, const ReplaceCalls& calls) {
    const auto among = [](const std::vector<int>& failures, int failure) {
        return std::ranges::find(failures, failure) != failures.end();
    };
    bool ontoFreeNameOnly = calls.TargetDeletionPending();
    // The refusal that made the attempts wait for a free name.
    std::optional<AttemptFailure> refusal;
    for (int attempt = 1;; ++attempt) {
        const std::optional<AttemptFailure> failure =
            ontoFreeNameOnly ? calls.MoveOntoFreeNameOnce() : calls.MoveOnce();
        if (!failure) {
            return;
        }
        bool passes = false;
        bool waitedForAFreeName = false;
        if (ontoFreeNameOnly) {
            waitedForAFreeName = among(retry.NameTakenFailures, failure->SystemError);
            passes = waitedForAFreeName;
            // Taken still: by the pending deletion, or by a file that has ended it.
            ontoFreeNameOnly = !waitedForAFreeName || calls.TargetDeletionPending();
        } else if (among(retry.PendingDeletionFailures, failure->SystemError)) {
            refusal = failure;
            ontoFreeNameOnly = true;
            passes = true;
        } else if (among(retry.StalledRenameFailures, failure->SystemError)) {
            if (calls.TargetHoldsNewFile()) {
                return;
            }
            passes = true;
        } else {
            passes = among(retry.PassingFailures, failure->SystemError);
        }
        passes = passes && attempt < retry.Attempts &&
                 !(retry.ReadOnlyTargetRefuses && calls.TargetIsReadOnly());
        if (!passes) {
            int code = failure->Code;
            if (waitedForAFreeName || (ontoFreeNameOnly && refusal)) {
                code = refusal ? refusal->Code : system_error_code::SharingViolation;
            }
            const bool heldOpen =
                (!waitedForAFreeName && among(retry.HeldOpenFailures, failure->SystemError)) ||
                (code == system_error_code::AccessDenied &&
                 (calls.TargetHeldOpenElsewhere() || calls.TargetDeletionPending()));
            throw IoError(heldOpen ? system_error_code::SharingViolation : code);
        }
        calls.Pause(retry.Pause);
    }
}

namespace {

void MoveOver(const std::string& from, const std::string& to, std::string_view bytes) {
    ReplaceRetried(
        sys::kReplaceRetry,
        {[&] { return sys::MoveOverOnce(from, to); }, [&] { return sys::IsReadOnlyFile(to); },
         [&] { return sys::HeldOpenElsewhere(to); },
         [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
         [&] { return sys::MoveOntoFreeNameOnce(from, to); },
         [&] { return sys::DeletionPending(to); },
         [&] {
             try {
                 return ReadPlainFile(to) == bytes;
             } catch (const IoError&) {
                 return false;
             }
         }});
}

}  // namespace

void ReplaceFileAtomically(const std::string& fileName, std::string_view bytes) {
    // Root may write anything; a read-only file still means "leave it as it is".
    if (IsReadOnlyFile(fileName)) {
        throw IoError(system_error_code::AccessDenied);
    }
    // This computer's leftovers go before the write, so that they never fill the disk; another
    // computer's once this write's own temporary file shows the folder's clock.
    Unremoved().RemoveNow();
    const std::vector<std::string> otherComputers = RemoveThisComputersLeftovers(fileName);
    const std::string temporaryName = UniqueTemporaryName(fileName);
    try {
        sys::WriteNewFile(temporaryName, bytes, fileName);
        RemoveAbandonedLeftovers(otherComputers, temporaryName);
        MoveOver(temporaryName, fileName, bytes);
    } catch (...) {
        if (!sys::RemoveFile(temporaryName)) {
            Unremoved().Add(temporaryName);
        }
        throw;
    }
}

namespace {

std::optional<FileIdentity> IdentityOfPlainFileOnce(const std::string& fileName) {
    std::optional<std::intptr_t> file;
    try {
        file = sys::OpenPlainFileForReading(fileName);
    } catch (const IoError&) {
        // A file this process may not read is told apart without its bytes.
        const auto status = sys::StatusOfPlainFile(fileName);
        return status ? std::optional(status->Identity) : std::nullopt;
    }
    if (!file) {
        return std::nullopt;
    }
    FileIdentity identity;
    try {
        identity = sys::StatusOfOpenFile(*file).Identity;
        identity.Content = IdentityContent(*file);
    } catch (...) {
        sys::CloseFile(*file);
        throw;
    }
    sys::CloseFile(*file);
    return identity;
}

}  // namespace

// A file replaced between its opening and its reading (kernel NFS: ESTALE) is looked at again by
// name, as the tally reads it again: the identity is that of the send that is there now.
std::optional<FileIdentity> IdentityOfPlainFile(const std::string& fileName) {
    for (int attempt = 1;; ++attempt) {
        try {
            return IdentityOfPlainFileOnce(fileName);
        } catch (const IoError& error) {
            if (!MayLookAgainAfterStale(error, attempt)) {
                throw;
            }
        }
    }
}

bool DeleteListedFile(const std::string& fileName, const FileIdentity& identity) {
    // The bytes are compared when the listing could read them, through the file examined.
    const auto theListedWritableFile = [&identity](const sys::FileStatus& status,
                                                   std::optional<std::intptr_t> openFile) {
        FileIdentity found = status.Identity;
        found.Content = openFile ? std::optional(IdentityContent(*openFile)) : std::nullopt;
        return found == identity && !status.ReadOnly;
    };
    // A file that is plainly not the one listed, or read-only, is left where it is; otherwise the
    // system examines and removes it as one file.
    auto status = sys::StatusOfPlainFile(fileName);
    if (!status) {
        return false;
    }
    status->Identity.Content = identity.Content;
    if (status->Identity != identity || status->ReadOnly) {
        return false;
    }
    try {
        return sys::RemoveFileIf(fileName, UniqueTemporaryName(fileName),
                                 identity.Content.has_value(), theListedWritableFile);
    } catch (const IoError&) {
        return false;  // the examined file could not be read: it stays
    }
}

}  // namespace questionnaire::platform
