// The errors that end a run. Steps raise them and never catch them; the run
// driver catches every one once, around the whole run, and turns it into the
// three-line error report with exit status 1. Floating-point errors do not come
// this way: the arithmetic itself traps (see run/error_report).
#pragma once

#include <cfenv>
#include <cstdint>
#include <string>

namespace trelvane {

// The floating-point exceptions that the run traps; threads that mask them
// test these flags instead.
constexpr int RunTraps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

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

// Makes the arithmetic raise one floating-point exception (FE_OVERFLOW,
// FE_DIVBYZERO or FE_INVALID) at a real operation, so that where its trap is
// enabled the run's trap report names it; with the trap off it does nothing.
void raiseFloatingPointException(int exception);

}  // namespace trelvane
