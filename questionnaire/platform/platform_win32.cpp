// Win32 system calls of the platform layer. File names are code page 932 texts, as on the Japanese
// Windows systems the programs are made for; they reach the system through the wide calls,
// so the programs behave the same whatever the system's ANSI code page is (UTF-8 included).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "../cp932.h"
#include "../errors.h"
#include "platform.h"
#include "system_calls.h"

namespace questionnaire::platform {

namespace {

constexpr UINT kCodePage932 = 932;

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

std::wstring ToWide(std::string_view text, UINT codePage) {
    if (text.empty()) {
        return {};
    }
    const int length =
        ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

// A character outside the Basic Multilingual Plane is one character: it becomes one "?"
// in code page 932, not one for each half of its surrogate pair.
std::wstring JoinSurrogatePairs(std::wstring_view wide) {
    std::wstring joined;
    joined.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const bool pair = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() &&
                          wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
        joined += pair ? L'?' : wide[i];
        i += pair ? 1 : 0;
    }
    return joined;
}

std::string FromWide(std::wstring_view wideText, UINT codePage) {
    const std::wstring wide =
        codePage == CP_UTF8 ? std::wstring(wideText) : JoinSurrogatePairs(wideText);
    if (wide.empty()) {
        return {};
    }
    const bool utf8 = codePage == CP_UTF8;
    const char* defaultChar = utf8 ? nullptr : "?";
    // Without this flag Windows writes a look-alike ("e" for "é") where code page 932 has no
    // such character; the texts must show "?" there, as on every system.
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length =
        ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr,
                              0, defaultChar, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), text.data(),
                          length, defaultChar, nullptr);
    return text;
}

std::wstring WideName(const std::string& fileName) {
    return ToWide(fileName, kCodePage932);
}

}  // namespace

std::string FileNameFromText(std::string_view text) {
    return std::string(text);
}

InputFile::InputFile(const std::string& fileName) {
    // The reparse-point flag opens a link itself, never what it points to.
    FileHandle file(::CreateFileW(
        WideName(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsOpen()) {
        ThrowLastError();
    }
    // A device name ("CON.ans" on older systems) opens a device, a link opens the link.
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.Get(), &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file.Release());
}

InputFile::~InputFile() {
    if (IsPlainFile()) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
    if (!IsPlainFile()) {
        return 0;
    }
    DWORD count = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, wanted, &count, nullptr)) {
        ThrowLastError();
    }
    return count;
}

bool IsReadOnlyFile(const std::string& fileName) {
    const DWORD attributes = ::GetFileAttributesW(WideName(fileName).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::vector<FolderEntry> ListWorkingFolder() {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(L"*", &found);
    if (search == INVALID_HANDLE_VALUE) {
        return entries;
    }
    do {
        const std::wstring_view wideName(found.cFileName);
        if (wideName == L"." || wideName == L"..") {
            continue;
        }
        // A name code page 932 cannot hold could not be opened again by its text; no program
        // of the system writes such a name, so it is not listed.
        BOOL lossy = FALSE;
        const int length =
            ::WideCharToMultiByte(kCodePage932, 0, wideName.data(),
                                  static_cast<int>(wideName.size()), nullptr, 0, nullptr, &lossy);
        if (lossy || length <= 0) {
            continue;
        }
        std::string name(static_cast<std::size_t>(length), '\0');
        ::WideCharToMultiByte(kCodePage932, 0, wideName.data(), static_cast<int>(wideName.size()),
                              name.data(), length, nullptr, nullptr);
        // A link (a reparse point) is never a plain file, whatever it points to.
        const DWORD attributes = found.dwFileAttributes;
        entries.push_back(
            {std::move(name),
             (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0,
             (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0});
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return entries;
}

namespace system_calls {

// Windows keeps the NetBIOS name of a computer unique in its network.
const std::size_t kComputerNameMaxBytes = 15;

std::string HostName() {
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(buffer, &size)) {
        return {};
    }
    return FromWide(std::wstring_view(buffer, size), kCodePage932);
}

std::string ThisComputerIdentity() {
    // Two computers may carry one name; the installation's own id tells them apart.
    std::string identity = HostName();
    wchar_t guid[64] = {};
    DWORD size = sizeof guid;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                       RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, guid,
                       &size) == ERROR_SUCCESS) {
        identity += '\n' + FromWide(guid, CP_UTF8);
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
            names.push_back(FromWide(found.cFileName, kCodePage932));
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

std::optional<std::int64_t> SecondsSinceModified(const std::string& fileName) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(WideName(fileName).c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                         time.dwLowDateTime);
    };
    return (ticks(now) - ticks(data.ftLastWriteTime)) / 10'000'000;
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
    FileHandle file(::CreateFileW(WideName(fileName).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, CREATE_NEW, attributes, nullptr));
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

namespace {

// Whether another program holds the file open without letting it be deleted or replaced, as a
// spreadsheet holds the file it shows. Windows refuses a replace of such a file as access denied.
bool HeldOpenElsewhere(const std::string& fileName) {
    const FileHandle probe(::CreateFileW(WideName(fileName).c_str(), DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !probe.IsOpen() && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

void MoveOver(const std::string& from, const std::string& to) {
    // A reader that has the target open with delete sharing does not block the replace;
    // other sharing conflicts are short-lived, so the replace is retried for about two seconds.
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(WideName(from).c_str(), WideName(to).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return;
        }
        const DWORD failure = ::GetLastError();
        const bool transient = failure == ERROR_ACCESS_DENIED ||
                               failure == ERROR_SHARING_VIOLATION ||
                               failure == ERROR_LOCK_VIOLATION;
        if (!transient || attempt >= 40 || IsReadOnlyFile(to)) {
            // A file held open elsewhere is reported as such, not as a question of permissions.
            throw IoError(static_cast<int>(failure == ERROR_ACCESS_DENIED && HeldOpenElsewhere(to)
                                               ? ERROR_SHARING_VIOLATION
                                               : failure));
        }
        ::Sleep(50);
    }
}

bool RemoveFile(const std::string& fileName) {
    return ::DeleteFileW(WideName(fileName).c_str()) != FALSE;
}

}  // namespace system_calls

std::string Cp932ToUtf8(std::string_view cp932) {
    return FromWide(ToWide(cp932, kCodePage932), CP_UTF8);
}

std::string Utf8ToCp932(std::string_view utf8) {
    return FromWide(ToWide(utf8, CP_UTF8), kCodePage932);
}

}  // namespace questionnaire::platform
