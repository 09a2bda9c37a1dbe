// Sumvik's own start-up up to its first shown window, then it quits.
#include "startup_probe.h"
#include "tally/window/tally_program.h"

int main(int argc, char** argv) {
    return RunTallyProgram(argc, argv, bench::ShowAndQuitWhenShown);
}
