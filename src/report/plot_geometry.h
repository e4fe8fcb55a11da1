// The geometry of the report's plots: which points of a long profile are
// drawn, where the axis ticks go, and how data map onto the page.
//
// The report computes on every point; only the drawing is thinned out, so that
// a section of 10000 densified points still draws as a few hundred.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace trelvane {

// Points first..last (inclusive, any numbering) reduced to at most about
// 2 × buckets + 2 in ascending order: the two ends, and in each of `buckets`
// equal runs of points the lowest and the highest level, so peaks and pits
// survive. A range of no more than 2 × buckets + 2 points is kept whole.
//   decimatedPoints(1, 5, level, 10) gives 1, 2, 3, 4, 5
//   decimatedPoints(1, 1000, level, 1) gives 1, the lowest, the highest, 1000
std::vector<int32_t> decimatedPoints(int32_t first, int32_t last,
                                     const std::function<double(int32_t)>& level, int32_t buckets);

// Points first..last reduced to at most `count` by an even stride, keeping
// both ends; for plan lines, which are nearly straight.
//   stridedPoints(1, 10, 4) gives 1, 4, 7, 10
std::vector<int32_t> stridedPoints(int32_t first, int32_t last, int32_t count);

struct AxisTicks {
    std::vector<double> values;
    int decimals;  // enough to tell neighbouring ticks apart
};

// Ticks at the smallest step of 1, 2 or 5 times a power of ten that crosses
// [low, high] in no more than `target` steps, every tick within the range.
//   axisTicks(0, 10, 5) gives 0, 2, 4, 6, 8, 10 with 0 decimals
//   axisTicks(15.2, 16.1, 4) gives 15.5, 16.0 with 1 decimal (the step 0.2 would
//   give more than 4)
AxisTicks axisTicks(double low, double high, int target);

// [low, high] widened by `share` of its span on each side; a span of 0 is
// widened by 1 on each side so that a flat profile still has an axis.
struct Span {
    double low;
    double high;
};
Span paddedSpan(double low, double high, double share);

// Maps a data range onto a page range linearly; the page range may run
// downwards (levels grow upwards on the page).
struct LinearScale {
    double dataLow;
    double dataHigh;
    double pageLow;
    double pageHigh;

    double at(double value) const {
        return pageLow + (value - dataLow) / (dataHigh - dataLow) * (pageHigh - pageLow);
    }
};

}  // namespace trelvane
