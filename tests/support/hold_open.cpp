// Holds a file open as a spreadsheet holds the file it shows: for reading, letting others only
// read it (no write, no delete, no rename over it), until its standard input ends; or, given
// "exclusive", letting others do nothing with it, not even read it.
//   hold_open <file> [exclusive]   prints "held" once the file is open, "failed <code>" when it
//                                  cannot be.
// The file name is taken from the wide command line, so any name reaches it whole.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>

int main() {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2 || count > 3 ||
        (count == 3 && ::lstrcmpW(arguments[2], L"exclusive") != 0)) {
        std::fputs("usage: hold_open <file> [exclusive]\n", stderr);
        return 2;
    }
    const bool exclusive = count == 3;
    const HANDLE file = ::CreateFileW(arguments[1], GENERIC_READ, exclusive ? 0 : FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("failed %lu\n", ::GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    char ignored[64];
    while (std::fread(ignored, 1, sizeof ignored, stdin) > 0) {
    }
    ::CloseHandle(file);
    return 0;
}
