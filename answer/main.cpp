// Dovrel, the answer program: one window that shows the questionnaire and writes the answers.
#include "answer_program.h"

int main(int argc, char* argv[]) {
    return RunAnswerProgram(argc, argv);
}
