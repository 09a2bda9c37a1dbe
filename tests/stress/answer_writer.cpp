// Submits one computer's answers again and again, as a pupil pressing the send button would:
//   answer_writer <computer name> <number of submits> <seed> [paced]
// Reads data.txt of the current folder once, then writes "<computer name>.ans" that many times
// with the answers stress::SubmittedSheet gives. Paced, it submits only when told: it reads one
// byte from its standard input before each submit (and stops at the input's end) and writes one
// byte to its standard output once the answer file is in place. Prints nothing else on success;
// on the first failure prints the system error code (or what went wrong) to stderr and exits
// with 1.
#include <unistd.h>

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
    const bool paced = argc == 5 && std::string_view(argv[4]) == "paced";
    if ((argc != 4 && !paced) || !ParseNumber(argv[2], submits) || submits < 0 ||
        !ParseNumber(argv[3], seed)) {
        std::fprintf(stderr, "usage: answer_writer <computer name> <submits> <seed> [paced]\n");
        return 2;
    }
    const std::string_view computerName = argv[1];
    try {
        const questionnaire::QuestionnaireDefinition definition =
            questionnaire::ReadQuestionnaireDefinition();
        for (int submit = 0; submit < submits; ++submit) {
            char command = 0;
            if (paced && ::read(STDIN_FILENO, &command, 1) != 1) {
                break;
            }
            questionnaire::WriteAnswerFile(
                stress::SubmittedSheet(definition, computerName, submit, seed));
            if (paced && ::write(STDOUT_FILENO, &command, 1) != 1) {
                return 1;
            }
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
