#include "tally_tables.h"

#include <algorithm>
#include <cstddef>

namespace tally {

void FillFromDefinition(TallyTables& tables,
                        const questionnaire::QuestionnaireDefinition& definition) {
    for (auto& kind : tables.QuestionKinds) {
        kind = QuestionKind::None;
    }
    for (auto& text : tables.QuestionTexts) {
        text.clear();
    }
    for (auto& choices : tables.ChoiceTexts) {
        for (auto& text : choices) {
            text.clear();
        }
    }
    const std::size_t questionCount =
        std::min<std::size_t>(definition.Questions.size(), kMaxQuestions);
    for (std::size_t i = 0; i < questionCount; ++i) {
        const auto& question = definition.Questions[i];
        const std::size_t q = i + 1;
        tables.QuestionKinds[q] = question.Kind;
        tables.QuestionTexts[q] = question.Text;
        const std::size_t choiceCount = std::min<std::size_t>(question.Choices.size(), kMaxChoices);
        for (std::size_t k = 1; k <= choiceCount; ++k) {
            tables.ChoiceTexts[q][k] = question.Choices[k - 1];
        }
    }
}

}  // namespace tally
