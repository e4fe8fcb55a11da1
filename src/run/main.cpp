#include "run/run_driver.h"

int main(int, char** argv) {
    return trelvane::runProgram(argv[0]);
}
