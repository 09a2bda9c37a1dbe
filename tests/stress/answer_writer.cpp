// Submits one computer's answers again and again, as a pupil pressing the send button would:
//   answer_writer <computer name> <number of submits> <seed>
// Reads data.txt of the current folder once, then writes "<computer name>.ans" that many times
// with the answers stress::SubmittedSheet gives. Prints nothing on success; on the first failure
// prints the system error code (or what went wrong) to stderr and exits with 1.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string_view>

#include "questionnaire/answer_sheet.h"
#include "questionnaire/definition.h"
#include "questionnaire/errors.h"
#include "stress_answers.h"

namespace {

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    int submits = 0;
    std::uint64_t seed = 0;
    if (argc != 4 || !ParseNumber(argv[2], submits) || submits < 0 || !ParseNumber(argv[3], seed)) {
        std::fprintf(stderr, "usage: answer_writer <computer name> <submits> <seed>\n");
        return 2;
    }
    const std::string_view computerName = argv[1];
    try {
        const questionnaire::QuestionnaireDefinition definition =
            questionnaire::ReadQuestionnaireDefinition();
        for (int submit = 0; submit < submits; ++submit) {
            questionnaire::WriteAnswerFile(
                stress::SubmittedSheet(definition, computerName, submit, seed));
        }
    } catch (const questionnaire::IoError& error) {
        std::fprintf(stderr, "answer_writer %s: I/O error %d\n", argv[1], error.SystemCode());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "answer_writer %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
