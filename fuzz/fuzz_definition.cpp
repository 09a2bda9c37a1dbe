// Any bytes read as data.txt give exactly the definition a small model of the reading rules
// gives: header lines, markers (exact, upper case, first three bytes, from line 4 on), choice
// lists ending at an empty line, a marker or the fifth choice, ten questions at most, and
// UTF-8 texts (as the file's first 64 KiB tell; UTF-16 with its mark read as UTF-8 with it)
// converted to code page 932.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model.h"
#include "questionnaire/definition.h"
#include "questionnaire/platform/platform.h"

namespace {

using questionnaire::QuestionKind;

QuestionKind ModelMarker(const std::string& line) {
    if (line.size() < 3 || line[0] != '[' || line[2] != ']') {
        return QuestionKind::None;
    }
    return line[1] == 'R'   ? QuestionKind::SingleChoice
           : line[1] == 'C' ? QuestionKind::MultipleChoice
           : line[1] == 'T' ? QuestionKind::FreeText
                            : QuestionKind::None;
}

questionnaire::QuestionnaireDefinition ModelDefinition(std::string_view fileBytes) {
    const std::string decoded = model::Utf16FileAsUtf8(fileBytes);
    const std::string_view bytes = decoded;
    const std::vector<std::string> lines = model::Lines(bytes);
    const auto line = [&](std::size_t k) {
        return k <= lines.size() ? lines[k - 1] : std::string();
    };
    questionnaire::QuestionnaireDefinition definition;
    definition.Title = line(1);
    definition.Description = line(2);
    definition.NamePrompt = line(3);
    std::size_t k = 4;
    for (int q = 1; q <= 10; ++q) {
        while (k <= lines.size() && ModelMarker(line(k)) == QuestionKind::None) {
            ++k;
        }
        if (k > lines.size()) {
            break;
        }
        questionnaire::QuestionDefinition question;
        question.Kind = ModelMarker(line(k));
        question.Text = line(k).substr(3);
        ++k;
        if (question.Kind != QuestionKind::FreeText) {
            while (question.Choices.size() < 5 && !line(k).empty() &&
                   ModelMarker(line(k)) == QuestionKind::None) {
                question.Choices.push_back(line(k));
                ++k;
            }
        }
        definition.Questions.push_back(question);
    }
    // The file's first 64 KiB decide its encoding.
    if (model::IsUtf8(bytes.substr(0, 65536))) {
        if (bytes.starts_with("\xEF\xBB\xBF")) {
            definition.Title.erase(0, 3);
        }
        const auto convert = [](std::string& text) {
            text = questionnaire::platform::Utf8ToCp932(text);
        };
        convert(definition.Title);
        convert(definition.Description);
        convert(definition.NamePrompt);
        for (auto& question : definition.Questions) {
            convert(question.Text);
            for (auto& choice : question.Choices) {
                convert(choice);
            }
        }
    }
    return definition;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    model::Require(questionnaire::ParseQuestionnaireDefinition(input) == ModelDefinition(input));
    return 0;
}
