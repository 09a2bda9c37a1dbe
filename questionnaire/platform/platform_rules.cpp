// The platform layer's rules, the same on every system; system_calls.h holds what differs.
#include <cstdint>
#include <random>
#include <utility>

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

// Removes the temporary files of this target that a killed writer left behind. This
// computer's writers can be asked whether they still run; another computer's cannot, so its
// leftover goes only once it has not changed for an hour.
void RemoveLeftoverTemporaryFiles(const std::string& fileName) {
    const std::uint32_t thisComputer = ThisComputerTag();
    for (const std::string& name : sys::TemporaryFileCandidates(fileName)) {
        const auto writer = TemporaryFileWriterOf(name, fileName);
        if (!writer) {
            continue;
        }
        bool abandoned = false;
        if (writer->Computer == thisComputer) {
            abandoned =
                writer->ProcessId != sys::ThisProcessId() && sys::ProcessIsGone(writer->ProcessId);
        } else {
            const auto age = sys::SecondsSinceModified(name);
            abandoned = age && *age > kAbandonedAfterSeconds;
        }
        if (abandoned) {
            sys::RemoveFile(name);
        }
    }
}

}  // namespace

std::uint32_t ThisComputerTag() {
    static const std::uint32_t tag = ShortTag(sys::ThisComputerIdentity());
    return tag;
}

std::string ComputerName() {
    const std::string hostName = sys::HostName();
    const std::string_view name = std::string_view(hostName).substr(0, hostName.find('.'));
    return std::string(Cp932Prefix(name, sys::kComputerNameMaxBytes));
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

void ReplaceFileAtomically(const std::string& fileName, std::string_view bytes) {
    // Root may write anything; a read-only file still means "leave it as it is".
    if (IsReadOnlyFile(fileName)) {
        throw IoError(system_error_code::AccessDenied);
    }
    RemoveLeftoverTemporaryFiles(fileName);
    const std::string temporaryName = UniqueTemporaryName(fileName);
    try {
        sys::WriteNewFile(temporaryName, bytes, fileName);
        sys::MoveOver(temporaryName, fileName);
    } catch (...) {
        sys::RemoveFile(temporaryName);
        throw;
    }
}

bool DeleteWritableFile(const std::string& fileName) {
    if (IsReadOnlyFile(fileName)) {
        return false;
    }
    return sys::RemoveFile(fileName);
}

}  // namespace questionnaire::platform
