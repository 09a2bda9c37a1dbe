// The Windows code of the same meaning for a POSIX errno value: every failure the platform layer
// throws carries Windows numbering. Internal to the platform layer (POSIX side); the tests
// include it to check the table.
#pragma once

namespace questionnaire::platform {

// An errno without a Windows code of its meaning becomes kUnmappedErrnoBit | errno, a number no
// Windows code uses (Windows keeps the bit for codes of applications).
inline constexpr int kUnmappedErrnoBit = 0x20000000;

int WindowsCodeFromErrno(int errnoValue);

// Throws IoError with the Windows code of errno.
[[noreturn]] void ThrowLastError();

}  // namespace questionnaire::platform
