/*
 * Puts I/O codes into words, throws the error that ends a run, and provokes a floating-point
 * overflow on request.
 */
#include "textio/run_error.h"

#include <cfloat>

namespace trelvane {

std::string fileErrorMessage(int32_t code) {
    switch (code) {
        case 2:
            return "File not found";
        case 3:
            return "Invalid filename";
        case 4:
            return "Too many open files";
        case 5:
            return "File access denied";
        case 100:
            return "Read beyond end of file";
        case 101:
            return "Disk full";
        case 106:
            return "Invalid numeric input";
        default:
            return "I/O error " + std::to_string(code);
    }
}

void raiseDataError(std::string message, uintptr_t position) {
    throw RunError{"DataError", std::move(message), position};
}

double overflowingProduct(double sign) {
    // volatile keeps the compiler from folding the product, so the multiplication runs and can
    // trap; doubling DBL_MAX overflows to infinity.
    volatile double largest = DBL_MAX;
    return largest * (sign < 0 ? -2.0 : 2.0);
}

}  // namespace trelvane
