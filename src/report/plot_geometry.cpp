/*
 * Chooses what a plot shows: the point numbers to draw, the tick values of an axis and the padded
 * range behind it. The functions keep no state and work on numbers alone, so profile and plan
 * drawings share them.
 */
#include "report/plot_geometry.h"

#include <algorithm>
#include <cmath>

namespace trelvane {

std::vector<int32_t> decimatedPoints(int32_t first, int32_t last,
                                     const std::function<double(int32_t)>& level, int32_t buckets) {
    std::vector<int32_t> kept;
    if (last < first) return kept;
    int64_t count = int64_t{last} - first + 1;
    if (buckets < 1 || count <= 2 * int64_t{buckets} + 2) {
        for (int32_t j = first; j <= last; ++j) kept.push_back(j);
        return kept;
    }
    kept.push_back(first);
    // The inner points first+1..last-1 are shared out into equal runs.
    int64_t inner = count - 2;
    for (int64_t b = 0; b < buckets; ++b) {
        // Each run begins right after the previous one ends, whatever the division leaves over.
        // Points 1..12 in 3 buckets have 10 inner points, shared out as 2..4, 5..7 and 8..11.
        auto from = static_cast<int32_t>(first + 1 + inner * b / buckets);
        auto to = static_cast<int32_t>(first + inner * (b + 1) / buckets);
        int32_t lowest = from;
        int32_t highest = from;
        for (int32_t j = from + 1; j <= to; ++j) {
            if (level(j) < level(lowest)) lowest = j;
            if (level(j) > level(highest)) highest = j;
        }
        // The two are added in point order, so the line never runs backwards. In a flat run both
        // are the first point, which is added once.
        kept.push_back(std::min(lowest, highest));
        if (lowest != highest) kept.push_back(std::max(lowest, highest));
    }
    kept.push_back(last);
    return kept;
}

std::vector<int32_t> stridedPoints(int32_t first, int32_t last, int32_t count) {
    std::vector<int32_t> kept;
    if (last < first) return kept;
    int64_t n = int64_t{last} - first + 1;
    if (count < 2 || n <= count) {
        for (int32_t j = first; j <= last; ++j) kept.push_back(j);
        return kept;
    }
    // The stride is (n - 1) / (count - 1) rounded up, so the limit holds. For 1..11 with count 4
    // it is 4, giving 1, 5, 9, 11; the last gap may be shorter.
    int64_t stride = (n - 1 + count - 2) / (count - 1);
    for (int64_t j = first; j < last; j += stride) kept.push_back(static_cast<int32_t>(j));
    kept.push_back(last);
    return kept;
}

AxisTicks axisTicks(double low, double high, int target) {
    AxisTicks ticks{{}, 0};
    double span = high - low;
    if (!std::isfinite(span) || !(span > 0) || target < 1) return ticks;
    double rough = span / target;
    double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= rough) break;
    }
    // Ticks are counted in whole steps so that no rounding drift accumulates.
    double firstIndex = std::ceil(low / step);
    for (double i = firstIndex; i * step <= high; i += 1.0) ticks.values.push_back(i * step);
    // The small addition keeps a step such as 0.1 at one decimal should its logarithm come out
    // just below -1.
    ticks.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    return ticks;
}

Span paddedSpan(double low, double high, double share) {
    double span = high - low;
    // The result always has a positive width for finite levels of ordinary size, which LinearScale
    // needs as it divides by it.
    if (!(span > 0)) return Span{low - 1.0, high + 1.0};
    return Span{low - share * span, high + share * span};
}

}  // namespace trelvane
