// The questionnaire definition file "data.txt" and the model that reading it yields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "question_table.h"
#include "text_file.h"

namespace questionnaire {

// The kind of a question, from its marker "[R]", "[C]" or "[T]"; None where a table
// holds no question.
enum class QuestionKind : char {
    None = '\0',
    SingleChoice = 'R',
    MultipleChoice = 'C',
    FreeText = 'T',
};

// The letter of a kind: 'R', 'C', 'T', or '\0' for None.
constexpr char KindLetter(QuestionKind kind) {
    return static_cast<char>(kind);
}

// The kinds of questions 1 to 12, None where there is no such question.
using QuestionKindTable = QuestionTable<QuestionKind>;

constexpr bool IsChoiceKind(QuestionKind kind) {
    return kind == QuestionKind::SingleChoice || kind == QuestionKind::MultipleChoice;
}

struct QuestionDefinition {
    QuestionKind Kind = QuestionKind::None;
    std::string Text;                  // the marker line without its marker
    std::vector<std::string> Choices;  // 0 to 5, never empty texts; none for free text

    bool operator==(const QuestionDefinition&) const = default;
};

struct QuestionnaireDefinition {
    std::string Title;
    std::string Description;
    std::string NamePrompt;
    std::vector<QuestionDefinition> Questions;  // 0 to 10; element i is question i + 1

    bool operator==(const QuestionnaireDefinition&) const = default;
};

inline constexpr std::string_view kDefinitionFileName = "data.txt";

// Builds the definition from the bytes of a definition file. Never fails.
//
// The file is read only as far as it matters: to the line that ends the tenth question's
// choice list. Memory follows the texts kept, not the lines passed over.
//
// A file saved as UTF-8 works too: one that starts with the UTF-8 byte-order mark, or whose
// bytes read are all well-formed UTF-8 with at least one character of three or four bytes
// (every kana and kanji; two-byte characters can be pairs of CP932 half-width kana), has its texts
// converted to code page 932 (a character code page 932 cannot hold becomes "?"), so everything
// after, answer files and the result file included, is code page 932 as always. A file saved as
// UTF-16 (little or big endian) with its byte-order mark is read as the same text in UTF-8 with
// its mark.
QuestionnaireDefinition ReadQuestionnaireDefinition(const ByteSource& source);
QuestionnaireDefinition ParseQuestionnaireDefinition(std::string_view bytes);

// Reads "data.txt" from the working folder. Throws InFile<IoError>, naming the file in the
// working folder, when it cannot be read.
QuestionnaireDefinition ReadQuestionnaireDefinition();

}  // namespace questionnaire
