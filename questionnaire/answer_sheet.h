// One pupil's answers and the answer file "<computer name>.ans" they are written to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "definition.h"
#include "platform/platform.h"

namespace questionnaire {

struct AnswerSection {
    int Question = 0;  // 1 to 10
    QuestionKind Kind = QuestionKind::None;
    std::vector<bool> Flags;  // choice kinds: one per choice, in choice order
    std::string Text;         // free text: one line, no line breaks

    bool operator==(const AnswerSection&) const = default;
};

struct AnswerSheet {
    std::string ComputerName;    // CP932, as ComputerName() gives it
    std::string RespondentName;  // one line, possibly empty
    std::vector<AnswerSection> Sections;

    bool operator==(const AnswerSheet&) const = default;
};

inline constexpr std::string_view kAnswerFileExtension = ".ans";

// The section header of a question, such as "[Q1R]" or "[Q10T]".
std::string SectionHeader(int question, QuestionKind kind);

// Replaces the bytes that cannot stand in a file name (path separators, control
// characters, ':' and the other characters Windows forbids) with "_", so that a
// computer name never acts as a path. Double-byte characters are kept whole.
std::string FileSafeComputerName(std::string_view name);

// A computer's name as the answer file uses it, as its line 1 and in its file name. A name that
// can stand in a file name as it is stays exactly as it is. One that must change to become a
// file name (a character without a CP932 form, which becomes "?", or a character forbidden in
// file names) is the file-safe name followed by "~" and the tag of the system's own name, such
// as "pc-_~1a2b3c4d" for "pc-ä": computers whose names differ only in such characters still
// write two files. So is the name of a Windows device ("con" gives "con~" and its tag), which
// would make a file Windows opens as the device, on whichever system it is written.
std::string AnswerComputerName(const platform::SystemComputerName& name);

// This computer's name as the answer file uses it.
std::string ComputerName();

// The bytes of the answer file for a sheet: every line ends with CR LF, the last included.
// The respondent name and each free text lose their CRs and LFs: each stays one line, its
// lines joined with nothing between them.
std::string FormatAnswerFile(const AnswerSheet& sheet);

// The system's file name of the answer file of a computer: the name followed by ".ans".
std::string AnswerFileName(std::string_view computerName);

// Creates or replaces the sheet's answer file in the working folder, in one step.
// Throws IoError; on failure an existing answer file is left as it was.
void WriteAnswerFile(const AnswerSheet& sheet);

}  // namespace questionnaire
