#include "answer_sheet.h"

#include "cp932.h"
#include "platform/platform.h"
#include "text_file.h"

namespace questionnaire {

namespace {

// The name and a free-text answer are one line each, whatever the caller typed into them, and
// hold no Ctrl+Z (byte 26), which at a line's start ends a text file for its readers.
std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char byte : text) {
        if (byte != '\r' && byte != '\n' && byte != '\x1a') {
            line += byte;
        }
    }
    return line;
}

bool IsForbiddenInFileName(unsigned char byte) {
    static constexpr std::string_view kForbidden = "/\\:*?\"<>|";
    return byte < 0x20 || byte == 0x7F ||
           kForbidden.find(static_cast<char>(byte)) != kForbidden.npos;
}

}  // namespace

std::string SectionHeader(int question, QuestionKind kind) {
    std::string header = "[Q" + std::to_string(question);
    header += KindLetter(kind);
    header += ']';
    return header;
}

std::string FileSafeComputerName(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (IsCp932LeadByte(byte) && i + 1 < name.size()) {
            // The trail byte of a double-byte character may look like '\\' or '|'.
            safe += name.substr(i, 2);
            ++i;
        } else {
            safe += IsForbiddenInFileName(byte) ? '_' : static_cast<char>(byte);
        }
    }
    return safe;
}

std::string AnswerComputerName(const platform::SystemComputerName& name) {
    std::string fileName = FileSafeComputerName(name.Cp932);
    if (!name.Exact || fileName != name.Cp932 || platform::IsWindowsDeviceName(fileName)) {
        fileName += '~';
        fileName += name.Tag;
    }
    return fileName;
}

std::string ComputerName() {
    return AnswerComputerName(platform::ComputerName());
}

std::string FormatAnswerFile(const AnswerSheet& sheet) {
    std::string bytes;
    AppendTextLine(bytes, sheet.ComputerName);
    AppendTextLine(bytes, OneLine(sheet.RespondentName));
    for (const AnswerSection& section : sheet.Sections) {
        AppendTextLine(bytes, SectionHeader(section.Question, section.Kind));
        if (section.Kind == QuestionKind::FreeText) {
            AppendTextLine(bytes, OneLine(section.Text));
        } else {
            for (const bool flag : section.Flags) {
                AppendTextLine(bytes, flag ? "1" : "0");
            }
        }
    }
    AppendTextLine(bytes, "[END]");
    return bytes;
}

std::string AnswerFileName(std::string_view computerName) {
    std::string text(computerName);
    text += kAnswerFileExtension;
    return platform::FileNameFromText(text);
}

void WriteAnswerFile(const AnswerSheet& sheet) {
    platform::ReplaceFileAtomically(AnswerFileName(sheet.ComputerName), FormatAnswerFile(sheet));
}

}  // namespace questionnaire
