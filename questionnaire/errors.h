// Failures of the questionnaire programs and the texts the user sees for them.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace questionnaire {

// An input/output failure carrying the system's error code, Windows numbering
// (2 file not found, 3 bad name, 4 too many open files, 5 access denied, ...).
class IoError : public std::runtime_error {
  public:
    explicit IoError(int systemCode);
    int SystemCode() const noexcept { return systemCode_; }

  private:
    int systemCode_;
};

// A value line of an answer file that is no integer; Text is the line as read (CP932).
class NotAnIntegerError : public std::runtime_error {
  public:
    explicit NotAnIntegerError(std::string text);
    const std::string& Text() const noexcept { return text_; }

  private:
    std::string text_;
};

// How the user is told which file a failure came from.
enum class FileNaming {
    // By its name: a file of the folder's listing, which the user sees there.
    ByName,
    // By its place, the working folder and the name: a file looked for where the program was
    // started (data.txt), when the folder itself may be what is wrong.
    InWorkingFolder,
};

// A failure met in one file, with that file's name (the platform's file name, as listed), so that
// the user can be told which file to look at. Thrown as InFile<IoError> or
// InFile<NotAnIntegerError>, which are caught as the error they carry.
class FailureInFile {
  public:
    virtual ~FailureInFile() = default;
    const std::string& FileName() const noexcept { return fileName_; }
    FileNaming Naming() const noexcept { return naming_; }

  protected:
    FailureInFile(std::string fileName, FileNaming naming)
        : fileName_(std::move(fileName)), naming_(naming) {}
    FailureInFile(const FailureInFile&) = default;

  private:
    std::string fileName_;
    FileNaming naming_;
};

template <typename Error>
class InFile final : public Error, public FailureInFile {
  public:
    InFile(const Error& error, std::string fileName, FileNaming naming = FileNaming::ByName)
        : Error(error), FailureInFile(std::move(fileName), naming) {}
};

// Rethrows the failure being handled: an IoError or NotAnIntegerError named after the file it
// came from, anything else as it is.
[[noreturn]] void RethrowNamingFile(std::string fileName, FileNaming naming = FileNaming::ByName);

// Well-known system error codes, Windows numbering.
namespace system_error_code {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int NotEnoughMemory = 8;
inline constexpr int SharingViolation = 32;
inline constexpr int LockViolation = 33;
inline constexpr int DiskFull = 112;
// The file was replaced under its open handle (ESTALE on POSIX: NFS).
inline constexpr int FileInvalid = 1006;
}  // namespace system_error_code

// The user's text (CP932) for a system error code.
std::string IoErrorText(int systemCode);

// The user's text (CP932) for a value line that is no integer, quoting the line (CP932).
std::string NotAnIntegerText(std::string_view text);

// The user's text (CP932) for any failure a handler may meet. Failures of our own map to the
// fixed texts, running out of memory to the system's code for it; anything else shows what it
// says about itself.
std::string ErrorText(const std::exception& error);

// The text of the standard error box: the error's text, followed by a full stop
// when its last character sorts after ".".
std::string ErrorBoxText(std::string_view text);

}  // namespace questionnaire
