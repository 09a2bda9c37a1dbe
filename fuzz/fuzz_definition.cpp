// Any bytes read as data.txt give a definition within its bounds, made of pieces of the input.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "questionnaire/definition.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto definition = questionnaire::ParseQuestionnaireDefinition(input);

    // Lines lose their CRs, so every text is a piece of the input without them.
    std::string withoutCr(input);
    withoutCr.erase(std::remove(withoutCr.begin(), withoutCr.end(), '\r'), withoutCr.end());
    const auto isPiece = [&](const std::string& text) {
        return text.find('\n') == std::string::npos && withoutCr.find(text) != std::string::npos;
    };

    Require(isPiece(definition.Title) && isPiece(definition.Description) &&
            isPiece(definition.NamePrompt));
    Require(definition.Questions.size() <= questionnaire::kMaxQuestions);
    for (const auto& question : definition.Questions) {
        Require(question.Kind != questionnaire::QuestionKind::None);
        Require(isPiece(question.Text));
        Require(question.Choices.size() <= questionnaire::kMaxChoices);
        Require(questionnaire::IsChoiceKind(question.Kind) || question.Choices.empty());
        for (const auto& choice : question.Choices) {
            Require(!choice.empty() && isPiece(choice));
        }
    }
    return 0;
}
