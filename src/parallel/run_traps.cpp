/*
 * Switches the calling thread's floating-point traps and flags, which each thread has for itself.
 */
#include "parallel/run_traps.h"

#include <fenv.h>

#include <cfloat>
#include <cstdlib>

namespace trelvane {

void maskTrapsOfThisThread() {
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
}

int takeRaisedTraps() {
    const int raised = fetestexcept(RunTraps);
    feclearexcept(RunTraps);
    return raised;
}

// The enabled traps must be read before mask() turns them off.
MaskedTraps::MaskedTraps() : trapsToRaise_(fegetexcept() & RunTraps) {
    mask();
}

MaskedTraps::~MaskedTraps() {
    unmask();
}

void MaskedTraps::unmask() const {
    // Flags are cleared first: on x87, a flag still set would trap at the next floating-point
    // instruction once its trap is enabled.
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(trapsToRaise_);
}

void MaskedTraps::mask() const {
    feclearexcept(FE_ALL_EXCEPT);
    fedisableexcept(FE_ALL_EXCEPT);
}

void raiseTrap(int exception) {
    feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(exception);
    // volatile keeps the compiler from folding the operation away, so that it executes with the
    // trap on.
    volatile double zero = 0.0;
    volatile double one = 1.0;
    volatile double largest = DBL_MAX;
    volatile double result = 0.0;
    if (exception == FE_OVERFLOW) result = largest * 2.0;
    if (exception == FE_DIVBYZERO) result = one / zero;
    if (exception == FE_INVALID) result = zero / zero;
    (void)result;
    std::abort();
}

}  // namespace trelvane
