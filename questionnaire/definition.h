// The questionnaire definition file "data.txt" and the model that reading it yields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace questionnaire {

inline constexpr int kMaxQuestions = 10;
inline constexpr int kMaxChoices = 5;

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
QuestionnaireDefinition ParseQuestionnaireDefinition(std::string_view bytes);

// Reads "data.txt" from the working folder. Throws IoError when it cannot be read.
QuestionnaireDefinition ReadQuestionnaireDefinition();

}  // namespace questionnaire
