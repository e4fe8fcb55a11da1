/*
 * Hands the arguments to prepareCommand, whose result is the exit status.
 */
#include "prepare/prepare_command.h"

int main(int argc, char** argv) {
    return trelvane::prepare::prepareCommand(argc, argv);
}
