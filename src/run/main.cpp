/*
 * Starts the run unless a lone --help or --version was answered.
 */
#include "run/help_answer.h"
#include "run/run_driver.h"

int main(int argc, char** argv) {
    if (std::optional<int> status = trelvane::answerHelpOrVersion(argc, argv)) return *status;
    return trelvane::runProgram(argv[0]);
}
