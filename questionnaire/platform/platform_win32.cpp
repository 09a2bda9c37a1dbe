// Win32 side of the platform layer. File names are code page 932 texts, as on the Japanese
// Windows systems the programs are made for; they reach the system through the wide calls,
// so the programs behave the same whatever the system's ANSI code page is (UTF-8 included).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>

#include "../cp932.h"
#include "../errors.h"
#include "platform.h"
#include "temporary_files.h"

namespace questionnaire::platform {

namespace {

constexpr UINT kCodePage932 = 932;
constexpr std::size_t kComputerNameMaxBytes = 15;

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

std::string UniqueTemporaryName(const std::string& fileName) {
    static std::mt19937_64 generator{std::random_device{}() ^
                                     (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32)};
    return TemporaryFileName(fileName, ::GetCurrentProcessId(), generator());
}

bool ProcessIsGone(std::uint64_t processId) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    if (process == nullptr) {
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    }
    const bool exited = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return exited;
}

// Removes the temporary files of this target whose writer no longer runs (killed part-way).
// Asks the system only for names of this target's temporary files, so a folder of thousands
// of answer files costs nothing extra.
void RemoveLeftoverTemporaryFiles(const std::string& fileName) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WideName("." + fileName + ".*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::wstring> leftovers;
    do {
        const std::string name = FromWide(found.cFileName, kCodePage932);
        const auto owner = TemporaryFileOwner(name, fileName);
        if (owner && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            ProcessIsGone(*owner)) {
            leftovers.emplace_back(found.cFileName);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    for (const std::wstring& name : leftovers) {
        ::DeleteFileW(name.c_str());
    }
}

}  // namespace

int WindowsCodeFromErrno(int errnoValue) {
    return errnoValue;
}

std::string ComputerName() {
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(buffer, &size)) {
        return {};
    }
    const std::string name = FromWide(std::wstring_view(buffer, size), kCodePage932);
    return std::string(Cp932Prefix(name, kComputerNameMaxBytes));
}

std::string FileNameFromText(std::string_view text) {
    return std::string(text);
}

std::string ReadWholeFile(const std::string& fileName) {
    FileHandle file(::CreateFileW(WideName(fileName).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.IsOpen()) {
        ThrowLastError();
    }
    std::string content;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0) {
        content.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr)) {
            ThrowLastError();
        }
        if (count == 0) {
            break;
        }
        content.append(buffer, count);
    }
    return content;
}

bool IsReadOnlyFile(const std::string& fileName) {
    const DWORD attributes = ::GetFileAttributesW(WideName(fileName).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void ReplaceFileAtomically(const std::string& fileName, std::string_view bytes) {
    if (IsReadOnlyFile(fileName)) {
        throw IoError(system_error_code::AccessDenied);
    }
    RemoveLeftoverTemporaryFiles(fileName);
    const std::string temporaryName = UniqueTemporaryName(fileName);
    FileHandle file(::CreateFileW(WideName(temporaryName).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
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
    if (failure == ERROR_SUCCESS) {
        // A reader that has the target open with delete sharing does not block the replace;
        // other sharing conflicts are short-lived, so the replace is retried for about two seconds.
        for (int attempt = 0;; ++attempt) {
            if (::MoveFileExW(WideName(temporaryName).c_str(), WideName(fileName).c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                return;
            }
            failure = ::GetLastError();
            const bool transient = failure == ERROR_ACCESS_DENIED ||
                                   failure == ERROR_SHARING_VIOLATION ||
                                   failure == ERROR_LOCK_VIOLATION;
            if (!transient || attempt >= 40 || IsReadOnlyFile(fileName)) {
                break;
            }
            ::Sleep(50);
        }
    }
    ::DeleteFileW(WideName(temporaryName).c_str());
    throw IoError(static_cast<int>(failure));
}

bool DeleteWritableFile(const std::string& fileName) {
    return ::DeleteFileW(WideName(fileName).c_str()) != FALSE;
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
        const DWORD attributes = found.dwFileAttributes;
        entries.push_back({std::move(name), (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0,
                           (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0});
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return entries;
}

std::string Cp932ToUtf8(std::string_view cp932) {
    return FromWide(ToWide(cp932, kCodePage932), CP_UTF8);
}

std::string Utf8ToCp932(std::string_view utf8) {
    return FromWide(ToWide(utf8, CP_UTF8), kCodePage932);
}

}  // namespace questionnaire::platform
