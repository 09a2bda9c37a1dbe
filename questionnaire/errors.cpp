#include "errors.h"

#include <new>
#include <utility>

namespace questionnaire {

namespace {

// Fixed texts in CP932.
constexpr std::string_view kFileNotFound =  // ファイルが見つかりません
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9"
    "\x82\xf1";
constexpr std::string_view kBadFileName =  // 不正なファイル名です
    "\x95\x73\x90\xb3\x82\xc8\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x82\xc5\x82\xb7";
constexpr std::string_view kTooManyOpenFiles =  // オープンしたファイルが多すぎます
    "\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xb5\x82\xbd\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa"
    "\x91\xbd\x82\xb7\x82\xac\x82\xdc\x82\xb7";
constexpr std::string_view kAccessDenied =  // ファイルへのアクセスが拒否されました
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xd6\x82\xcc\x83\x41\x83\x4e\x83\x5a\x83\x58\x82\xaa"
    "\x8b\x91\x94\xdb\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd";
constexpr std::string_view kIoErrorPrefix = "I/O \x83\x47\x83\x89\x81\x5b (";  // I/O エラー (
constexpr std::string_view kNotAnIntegerSuffix =  // ' は整数ではありません
    "' \x82\xcd\x90\xae\x90\x94\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

}  // namespace

IoError::IoError(int systemCode)
    : std::runtime_error("I/O error " + std::to_string(systemCode)), systemCode_(systemCode) {}

NotAnIntegerError::NotAnIntegerError(std::string text)
    : std::runtime_error("not an integer"), text_(std::move(text)) {}

void RethrowNamingFile(std::string fileName, FileNaming naming) {
    try {
        throw;
    } catch (const InFile<IoError>&) {
        throw;  // named where it was met
    } catch (const InFile<NotAnIntegerError>&) {
        throw;
    } catch (const IoError& error) {
        throw InFile<IoError>(error, std::move(fileName), naming);
    } catch (const NotAnIntegerError& error) {
        throw InFile<NotAnIntegerError>(error, std::move(fileName), naming);
    }
}

std::string NotAnIntegerText(std::string_view text) {
    std::string result = "'";
    result += text;
    result += kNotAnIntegerSuffix;
    return result;
}

std::string IoErrorText(int systemCode) {
    switch (systemCode) {
        case system_error_code::FileNotFound:
            return std::string(kFileNotFound);
        case system_error_code::PathNotFound:
            return std::string(kBadFileName);
        case system_error_code::TooManyOpenFiles:
            return std::string(kTooManyOpenFiles);
        case system_error_code::AccessDenied:
            return std::string(kAccessDenied);
        default:
            return std::string(kIoErrorPrefix) + std::to_string(systemCode) + ")";
    }
}

std::string ErrorText(const std::exception& error) {
    if (const auto* ioError = dynamic_cast<const IoError*>(&error)) {
        return IoErrorText(ioError->SystemCode());
    }
    if (const auto* notAnInteger = dynamic_cast<const NotAnIntegerError*>(&error)) {
        return NotAnIntegerText(notAnInteger->Text());
    }
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        return IoErrorText(system_error_code::NotEnoughMemory);
    }
    return error.what();
}

std::string ErrorBoxText(std::string_view text) {
    std::string result(text);
    // A double-byte character's trail byte is always above '.', so the byte test is exact.
    if (!result.empty() && static_cast<unsigned char>(result.back()) > '.') {
        result += '.';
    }
    return result;
}

}  // namespace questionnaire
