#include "definition.h"

#include "platform/platform.h"
#include "text_file.h"

namespace questionnaire {

namespace {

constexpr std::size_t kMarkerLength = 3;

// The kind a marker line opens; None for every other line. Exact, case-sensitive, first three
// bytes.
QuestionKind MarkerKind(std::string_view line) {
    if (line.size() < kMarkerLength || line[0] != '[' || line[2] != ']') {
        return QuestionKind::None;
    }
    switch (line[1]) {
        case 'R':
            return QuestionKind::SingleChoice;
        case 'C':
            return QuestionKind::MultipleChoice;
        case 'T':
            return QuestionKind::FreeText;
        default:
            return QuestionKind::None;
    }
}

}  // namespace

QuestionnaireDefinition ParseQuestionnaireDefinition(std::string_view bytes) {
    const std::vector<std::string> lines = SplitTextLines(bytes);
    const std::size_t lineCount = lines.size();
    // Lines are numbered from 1; a line past the end reads as empty.
    const auto line = [&](std::size_t number) -> std::string_view {
        return number <= lineCount ? std::string_view(lines[number - 1]) : std::string_view();
    };

    QuestionnaireDefinition definition;
    definition.Title = line(1);
    definition.Description = line(2);
    definition.NamePrompt = line(3);

    std::size_t cursor = 4;
    while (definition.Questions.size() < kMaxQuestions) {
        while (cursor <= lineCount && MarkerKind(line(cursor)) == QuestionKind::None) {
            ++cursor;
        }
        if (cursor > lineCount) {
            break;
        }
        QuestionDefinition& question = definition.Questions.emplace_back();
        question.Kind = MarkerKind(line(cursor));
        question.Text = line(cursor).substr(kMarkerLength);
        ++cursor;
        if (IsChoiceKind(question.Kind)) {
            while (question.Choices.size() < kMaxChoices && !line(cursor).empty() &&
                   MarkerKind(line(cursor)) == QuestionKind::None) {
                question.Choices.emplace_back(line(cursor));
                ++cursor;
            }
        }
    }
    return definition;
}

QuestionnaireDefinition ReadQuestionnaireDefinition() {
    return ParseQuestionnaireDefinition(platform::ReadWholeFile(std::string(kDefinitionFileName)));
}

}  // namespace questionnaire
