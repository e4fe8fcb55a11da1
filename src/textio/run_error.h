// The errors that end a run. Steps raise them and never catch them; the run
// driver catches every one once, around the whole run, and turns it into the
// three-line error report with exit status 1. Floating-point errors do not come
// this way: the arithmetic itself traps (see run/error_report and
// parallel/run_traps).
#pragma once

#include <cstdint>
#include <string>

namespace trelvane {

struct RunError {
    const char* kind;     // one word, shown in line 1 of the report
    std::string message;  // line 2 of the report, before its "." rule
    uintptr_t position;   // code address where the error arose
};

// The message that the report shows for an I/O code.
std::string fileErrorMessage(int32_t code);

// Raises the error of an out-of-range record in a densified file.
[[noreturn]] void raiseDataError(std::string message, uintptr_t position);

// Makes the arithmetic overflow, so that the floating-point overflow error of
// the run arises at a real operation; gives +-infinity when traps are off.
double overflowingProduct(double sign);

}  // namespace trelvane
