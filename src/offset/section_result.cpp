/*
 * Computes the plan distance by the same operations, in the same order, as NearestSearch::offer.
 */
#include "offset/section_result.h"

#include <cmath>

namespace trelvane {

double planDistance(double x1, double y1, double x2, double y2) {
    double dx = x1 - x2;
    double dy = y1 - y2;
    double sum = dx * dx + dy * dy;
    return std::sqrt(sum);
}

}  // namespace trelvane
