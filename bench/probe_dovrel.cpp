// Dovrel's own start-up up to its first shown window, then it quits.
#include "answer/answer_program.h"
#include "startup_probe.h"

int main(int argc, char* argv[]) {
    return RunAnswerProgram(argc, argv, bench::ShowAndQuitWhenShown);
}
