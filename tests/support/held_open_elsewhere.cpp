#include "held_open_elsewhere.h"

#ifdef _WIN32
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

namespace {

// How long the holding program may take to start or to end, however busy the machine.
constexpr DWORD kBoundMilliseconds = 60'000;

struct Pipe {
    HANDLE Read = nullptr;
    HANDLE Write = nullptr;
};

Pipe MakePipe() {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Pipe pipe;
    if (!::CreatePipe(&pipe.Read, &pipe.Write, &inherited, 0)) {
        throw std::runtime_error("no pipe for the holding program");
    }
    return pipe;
}

// Reads the first line the program writes.
std::string FirstLine(HANDLE output) {
    std::string line;
    char character = 0;
    DWORD read = 0;
    while (::ReadFile(output, &character, 1, &read, nullptr) && read == 1 && character != '\n') {
        if (character != '\r') {
            line += character;
        }
    }
    return line;
}

}  // namespace

HeldOpenElsewhere::HeldOpenElsewhere(const std::filesystem::path& file, Sharing sharing) {
    Pipe input = MakePipe();
    Pipe output = MakePipe();
    // Only the program's ends are inherited.
    ::SetHandleInformation(input.Write, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(output.Read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Read;
    startup.hStdOutput = output.Write;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command =
        L"\"" HOLD_OPEN_PROGRAM L"\" \"" + std::filesystem::absolute(file).wstring() + L"\"";
    if (sharing == Sharing::Nothing) {
        command += L" exclusive";
    }
    std::vector<wchar_t> commandLine(command.begin(), command.end());
    commandLine.push_back(L'\0');
    PROCESS_INFORMATION started{};
    const BOOL created = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &started);
    ::CloseHandle(input.Read);
    ::CloseHandle(output.Write);
    if (!created) {
        ::CloseHandle(input.Write);
        ::CloseHandle(output.Read);
        throw std::runtime_error("the holding program did not start");
    }
    ::CloseHandle(started.hThread);
    process_ = started.hProcess;
    input_ = input.Write;
    const std::string said = FirstLine(output.Read);
    ::CloseHandle(output.Read);
    if (said != "held") {
        LetGo();
        throw std::runtime_error("the holding program could not open the file: " + said);
    }
}

HeldOpenElsewhere::~HeldOpenElsewhere() {
    LetGo();
}

void HeldOpenElsewhere::LetGo() {
    if (input_ != nullptr) {
        ::CloseHandle(input_);
        input_ = nullptr;
    }
    if (process_ != nullptr) {
        ::WaitForSingleObject(process_, kBoundMilliseconds);
        ::CloseHandle(process_);
        process_ = nullptr;
    }
}

}  // namespace test_support
#endif
