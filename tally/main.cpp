// Sumvik, the tally program: one window over the working folder it is started in.
#include "tally/window/tally_program.h"

int main(int argc, char** argv) {
    return RunTallyProgram(argc, argv);
}
