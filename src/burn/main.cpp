/*
 * Hands the parsed options to the burn, unless parsing already gives an exit status, which ends
 * the program.
 */
#include "burn/burn_options.h"
#include "burn/burn_program.h"

int main(int argc, char** argv) {
    trelvane::burn::BurnOptions options;
    if (std::optional<int> status = trelvane::burn::parseBurnOptions(argc, argv, options)) {
        return *status;
    }
    return trelvane::burn::runBurnProgram(options, trelvane::burn::Ending::exitWithoutFreeing);
}
