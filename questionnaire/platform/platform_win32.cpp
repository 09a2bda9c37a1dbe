// Win32 system calls of the platform layer. File names are code page 932 texts, as on the Japanese
// Windows systems the programs are made for; they reach the system through the wide calls,
// so the programs behave the same whatever the system's ANSI code page is (UTF-8 included).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../errors.h"
#include "replace_retry.h"
#include "system_calls.h"
#include "wide_text_win32.h"

namespace questionnaire::platform {

namespace {

[[noreturn]] void ThrowLastError() {
    throw IoError(static_cast<int>(::GetLastError()));
}

class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (IsOpen()) {
            ::CloseHandle(handle_);
        }
    }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    // Hands the handle over to its next owner.
    HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    bool Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != FALSE;
    }

  private:
    HANDLE handle_;
};

// The working folder in the "\\?\" form, with a closing backslash; empty when unknown.
std::wstring LiteralFormOfWorkingFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
        if (size == 0) {
            return {};
        }
        if (size < folder.size()) {
            folder.resize(size);
            break;
        }
        folder.resize(size);
    }
    if (folder.starts_with(L"\\\\?\\")) {
        // Already literal.
    } else if (folder.starts_with(L"\\\\")) {
        folder = L"\\\\?\\UNC\\" + folder.substr(2);  // a share: \\server\share\...
    } else {
        folder = L"\\\\?\\" + folder;
    }
    if (!folder.ends_with(L'\\')) {
        folder += L'\\';
    }
    return folder;
}

std::wstring WideName(const std::string& fileName) {
    std::wstring name = system_calls::WideFromCp932(fileName);
    // Windows opens "con.ans" as the console: the "\\?\" form of the full path, which Windows
    // takes as it is, reaches the file of that name.
    if (IsWindowsDeviceName(fileName)) {
        if (std::wstring folder = LiteralFormOfWorkingFolder(); !folder.empty()) {
            return folder + name;
        }
    }
    return name;
}

std::int64_t Ticks(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

// The status of the file a handle holds when it is a plain file on a disk.
std::optional<system_calls::FileStatus> StatusOfHandle(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(file) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return std::nullopt;
    }
    return system_calls::FileStatus{
        {information.dwVolumeSerialNumber,
         (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow,
         Ticks(information.ftLastWriteTime),
         (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow,
         std::nullopt},
        (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0};
}

// A failure to set an access control list that is passed over, the new file keeping the
// folder's: the file system keeps none (FAT, some network shares), the process may not set it,
// or the file is gone. Anything else fails the write.
bool IsAccessControlRefusal(DWORD error) {
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_ACCESS_DENIED || error == ERROR_PRIVILEGE_NOT_HELD ||
           error == ERROR_FILE_NOT_FOUND;
}

// Whether a security descriptor lets the user this process runs as write and delete the file it
// protects. A list copied from another account's file may not (under wine, one made up from that
// file's owner and mode): the writer's next send of its own file would then be refused.
bool LetsThisUserWriteAndDelete(PSECURITY_DESCRIPTOR descriptor) {
    HANDLE processToken = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &processToken)) {
        return false;
    }
    HANDLE token = nullptr;
    const BOOL duplicated = ::DuplicateToken(processToken, SecurityImpersonation, &token);
    ::CloseHandle(processToken);
    if (!duplicated) {
        return false;
    }
    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                            FILE_ALL_ACCESS};
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL allowed = FALSE;
    const BOOL checked = ::AccessCheck(descriptor, token, FILE_GENERIC_WRITE | DELETE, &mapping,
                                       &privileges, &privilegesSize, &granted, &allowed);
    ::CloseHandle(token);
    return checked && allowed;
}

// Gives the file the access control list (DACL) of the model: a rename keeps the list of the
// file renamed, not that of the file it replaces. Owner and group stay the writer's, as on a
// new file; the audit list (SACL) needs a privilege the programs do not hold. A list that cannot
// be read, or that would keep the writer from writing or deleting the file, is not copied: the
// file keeps what the folder gives a new file.
DWORD CopyAccessControlList(const std::string& modelName, HANDLE file) {
    const std::wstring model = WideName(modelName);
    std::vector<unsigned char> descriptor(512);
    for (;;) {
        DWORD needed = 0;
        // Owner and group too: the access check needs them.
        if (::GetFileSecurityW(
                model.c_str(),
                OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                descriptor.data(), static_cast<DWORD>(descriptor.size()), &needed)) {
            break;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= descriptor.size()) {
            return ERROR_SUCCESS;
        }
        descriptor.resize(needed);
    }
    if (!LetsThisUserWriteAndDelete(descriptor.data())) {
        return ERROR_SUCCESS;
    }
    if (!::SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, descriptor.data())) {
        const DWORD error = ::GetLastError();
        return IsAccessControlRefusal(error) ? ERROR_SUCCESS : error;
    }
    return ERROR_SUCCESS;
}

}  // namespace

namespace system_calls {

// Windows keeps the NetBIOS name of a computer unique in its network.
const std::size_t kComputerNameMaxBytes = 15;

const bool kFileNamesInCp932 = true;

std::optional<std::intptr_t> OpenPlainFileForReading(const std::string& fileName) {
    // The reparse-point flag opens a link itself, never what it points to.
    FileHandle file(::CreateFileW(
        WideName(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsOpen()) {
        ThrowLastError();
    }
    // A device name ("CON.ans" on older systems) opens a device, a link opens the link.
    if (!StatusOfHandle(file.Get())) {
        return std::nullopt;
    }
    return reinterpret_cast<std::intptr_t>(file.Release());
}

std::optional<std::size_t> ReadOnce(std::intptr_t file, char* buffer, std::size_t size) {
    DWORD count = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(reinterpret_cast<HANDLE>(file), buffer, wanted, &count, nullptr)) {
        ThrowLastError();
    }
    return count;
}

void CloseFile(std::intptr_t file) {
    ::CloseHandle(reinterpret_cast<HANDLE>(file));
}

bool IsReadOnlyFile(const std::string& fileName) {
    const DWORD attributes = ::GetFileAttributesW(WideName(fileName).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::vector<FolderEntry> FolderEntries() {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(L"*", &found);
    if (search == INVALID_HANDLE_VALUE) {
        // A drive's root holds no "." or "..": nothing found there is an empty folder.
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) {
            return entries;
        }
        ThrowLastError();
    }
    do {
        // A name code page 932 cannot hold could not be opened again by its text; no program
        // of the system writes such a name, so it is not listed.
        std::optional<std::string> name = ExactCp932FromWide(found.cFileName);
        if (!name) {
            continue;
        }
        // A link (a reparse point) is never a plain file, whatever it points to.
        const DWORD attributes = found.dwFileAttributes;
        entries.push_back(
            {std::move(*name),
             (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0,
             (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0});
    } while (::FindNextFileW(search, &found));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        throw IoError(static_cast<int>(error));
    }
    return entries;
}

std::string HostName() {
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(buffer, &size)) {
        return {};
    }
    return Utf8FromWide(std::wstring_view(buffer, size));
}

std::string ThisComputerIdentity() {
    // Two computers may carry one name; the installation's own id tells them apart.
    std::string identity = HostName();
    wchar_t guid[64] = {};
    DWORD size = sizeof guid;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                       RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, guid,
                       &size) == ERROR_SUCCESS) {
        identity += '\n' + Utf8FromWide(guid);
    }
    return identity;
}

std::uint64_t ThisProcessId() {
    return ::GetCurrentProcessId();
}

bool ProcessIsGone(std::uint64_t processId) {
    if (processId > MAXDWORD) {
        return true;
    }
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    if (process == nullptr) {
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    }
    const bool exited = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return exited;
}

std::vector<std::string> TemporaryFileCandidates(const std::string& target) {
    // Asks the system only for names of this target's temporary files, so a folder of
    // thousands of answer files costs nothing extra.
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WideName("." + target + ".*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            if (std::optional<std::string> name = ExactCp932FromWide(found.cFileName)) {
                names.push_back(std::move(*name));
            }
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

std::optional<std::int64_t> ModifiedAtSeconds(const std::string& fileName) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(WideName(fileName).c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    return Ticks(data.ftLastWriteTime) / 10'000'000;
}

void WriteNewFile(const std::string& fileName, std::string_view bytes,
                  const std::string& modelName) {
    // The new file takes over the attributes a school may have set (hidden, not indexed...).
    constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    const DWORD model = ::GetFileAttributesW(WideName(modelName).c_str());
    if (model != INVALID_FILE_ATTRIBUTES && (model & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        (model & kKeptAttributes) != 0) {
        attributes = model & kKeptAttributes;
    }
    FileHandle file(::CreateFileW(WideName(fileName).c_str(), GENERIC_WRITE | WRITE_DAC,
                                  FILE_SHARE_READ, nullptr, CREATE_NEW, attributes, nullptr));
    if (!file.IsOpen()) {
        ThrowLastError();
    }
    DWORD failure = ERROR_SUCCESS;
    while (!bytes.empty() && failure == ERROR_SUCCESS) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file.Get(), bytes.data(), chunk, &written, nullptr)) {
            failure = ::GetLastError();
        }
        bytes.remove_prefix(written);
    }
    if (failure == ERROR_SUCCESS && model != INVALID_FILE_ATTRIBUTES &&
        (model & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        failure = CopyAccessControlList(modelName, file.Get());
    }
    if (failure == ERROR_SUCCESS && !::FlushFileBuffers(file.Get())) {
        failure = ::GetLastError();
    }
    if (!file.Close() && failure == ERROR_SUCCESS) {
        failure = ::GetLastError();
    }
    if (failure != ERROR_SUCCESS) {
        throw IoError(static_cast<int>(failure));
    }
}

const ReplaceRetry& kReplaceRetry = kWindowsReplaceRetry;

std::optional<AttemptFailure> MoveOverOnce(const std::string& from, const std::string& to) {
    if (::MoveFileExW(WideName(from).c_str(), WideName(to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return std::nullopt;
    }
    const int failure = static_cast<int>(::GetLastError());
    return AttemptFailure{failure, failure};
}

std::optional<AttemptFailure> MoveOntoFreeNameOnce(const std::string& from, const std::string& to) {
    if (::MoveFileExW(WideName(from).c_str(), WideName(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return std::nullopt;
    }
    const int failure = static_cast<int>(::GetLastError());
    return AttemptFailure{failure, failure};
}

bool DeletionPending(const std::string& /*fileName*/) {
    return false;
}

bool HeldOpenElsewhere(const std::string& fileName) {
    // Windows refuses a replace of such a file as access denied; an open asking to delete it
    // tells why.
    const FileHandle probe(::CreateFileW(WideName(fileName).c_str(), DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !probe.IsOpen() && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

bool RemoveFile(const std::string& fileName) {
    return ::DeleteFileW(WideName(fileName).c_str()) != FALSE ||
           ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

std::optional<FileStatus> StatusOfPlainFile(const std::string& fileName) {
    FileHandle file(::CreateFileW(WideName(fileName).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    return StatusOfHandle(file.Get());
}

FileStatus StatusOfOpenFile(std::intptr_t file) {
    const auto status = StatusOfHandle(reinterpret_cast<HANDLE>(file));
    if (!status) {
        ThrowLastError();
    }
    return *status;
}

bool RemoveFileIf(
    const std::string& fileName, const std::string& /*asideName*/, bool readIt,
    const std::function<bool(const FileStatus&, std::optional<std::intptr_t> openFile)>& chosen) {
    // One handle examines and reads the file and marks it deleted: a file that takes the name
    // meanwhile is another file, never touched through this handle.
    FileHandle file(::CreateFileW(WideName(fileName).c_str(),
                                  DELETE | FILE_READ_ATTRIBUTES | (readIt ? GENERIC_READ : 0),
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsOpen()) {
        return false;
    }
    const auto status = StatusOfHandle(file.Get());
    if (!status ||
        !chosen(*status, readIt ? std::optional(reinterpret_cast<std::intptr_t>(file.Get()))
                                : std::nullopt)) {
        return false;
    }
    FILE_DISPOSITION_INFO disposition{TRUE};
    return ::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition,
                                        sizeof disposition) != FALSE;
}

}  // namespace system_calls

}  // namespace questionnaire::platform
