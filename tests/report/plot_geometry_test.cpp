/*
 * Checks the numeric helpers behind the report's plots on small inputs with known answers:
 * thinning of points, axis ticks, scales, padded spans, and the escaping and number formatting of
 * the markup. The thinning functions take and return point numbers with both ends included, and
 * decimatedPoints gets its levels through a callback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "report/markup.h"
#include "report/plot_geometry.h"

namespace trelvane {
namespace {

TEST(PlotGeometry, DecimationKeepsEndsPeaksAndPitsInOrder) {
    // A long gentle wave with one spike up and one pit down, 10000 points.
    std::vector<double> z(10001);
    // Points are numbered from 1, so index 0 stays unused.
    for (std::size_t j = 1; j <= 10000; ++j) z[j] = std::sin(static_cast<double>(j) / 700.0);
    // The wave stays between -1 and 1, so these neighbours are the extremes, and both must survive
    // although they lie side by side.
    z[4321] = 9.0;
    z[4322] = -9.0;
    auto level = [&](int32_t j) { return z[static_cast<std::size_t>(j)]; };
    std::vector<int32_t> kept = decimatedPoints(1, 10000, level, 160);
    // A lowest and a highest point for each of 160 buckets, plus the two ends: 322 at most.
    EXPECT_LE(kept.size(), 2u * 160 + 2);
    EXPECT_GE(kept.size(), 160u);
    EXPECT_EQ(1, kept.front());
    EXPECT_EQ(10000, kept.back());
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    // No equal neighbours in a sorted list means no point is kept twice.
    EXPECT_EQ(kept.end(), std::adjacent_find(kept.begin(), kept.end()));
    EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), 4321));
    EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), 4322));
    // Every point of the wave lies within one bucket of a kept one.
    auto gapTooWide = [](int32_t a, int32_t b) { return b - a > 2 * 10000 / 160; };
    EXPECT_EQ(kept.end(), std::adjacent_find(kept.begin(), kept.end(), gapTooWide));
}

TEST(PlotGeometry, ShortRangesAreKeptWhole) {
    auto flat = [](int32_t) { return 1.0; };
    EXPECT_EQ((std::vector<int32_t>{3, 4, 5, 6, 7}), decimatedPoints(3, 7, flat, 2));
    EXPECT_EQ((std::vector<int32_t>{5}), decimatedPoints(5, 5, flat, 10));
    // A last point before the first is an empty range, not an error.
    EXPECT_TRUE(decimatedPoints(1, 0, flat, 10).empty());
    EXPECT_EQ((std::vector<int32_t>{1, 4, 7, 10}), stridedPoints(1, 10, 4));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), stridedPoints(1, 3, 64));
    // The last point must be kept and still count within the limit of 64.
    std::vector<int32_t> plan = stridedPoints(1, 9981, 64);
    EXPECT_LE(plan.size(), 64u);
    EXPECT_EQ(9981, plan.back());
}

// Ticks are multiples of the step, not counted from the low end: 15.2 to 16.1 gives 15.5 and 16.0.
// A range of no width gets none.
TEST(PlotGeometry, AxisTicksAtRoundSteps) {
    struct Case {
        double low, high;
        int target;
        std::vector<double> values;
        int decimals;
    } cases[] = {
        {0, 10, 5, {0, 2, 4, 6, 8, 10}, 0},
        {15.2, 16.1, 4, {15.5, 16.0}, 1},
        {-0.6, 0.15, 3, {-0.5, 0.0}, 1},
        {548380.0, 548690.0, 3, {548400, 548600}, 0},
        {0.0, 0.004, 4, {0.0, 0.001, 0.002, 0.003, 0.004}, 3},
        {3, 3, 5, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        AxisTicks t = axisTicks(c.low, c.high, c.target);
        // Stops here on a wrong count, since the loop indexes both lists.
        ASSERT_EQ(c.values.size(), t.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_NEAR(c.values[i], t.values[i], 1e-9);
        EXPECT_EQ(c.decimals, t.decimals);
    }
}

TEST(PlotGeometry, ScalesSpansAndMarkup) {
    // Runs backwards, as SVG's y grows downwards: level 10 is at 300 and level 20 at 0.
    LinearScale levels{10.0, 20.0, 300.0, 0.0};
    EXPECT_EQ(300.0, levels.at(10.0));
    EXPECT_EQ(0.0, levels.at(20.0));
    EXPECT_EQ(150.0, levels.at(15.0));
    // A tenth of no height would add nothing, so a flat span gets 1 on either side.
    Span flat = paddedSpan(4.0, 4.0, 0.1);
    EXPECT_EQ(3.0, flat.low);
    EXPECT_EQ(5.0, flat.high);
    Span s = paddedSpan(0.0, 10.0, 0.1);
    EXPECT_EQ(-1.0, s.low);
    EXPECT_EQ(11.0, s.high);

    EXPECT_EQ("a&lt;b &amp; &quot;c&quot;&gt;", escapeHtml("a<b & \"c\">"));
    std::string out;
    // Coordinates have one decimal: -0.04 comes out as 0.0 without a minus sign, NaN as 0.0, and
    // 1e300 is held at 1000000.0.
    appendPoint(out, 12.345, -0.04);
    appendCoordinate(out, NAN);
    out += ' ';
    appendCoordinate(out, 1e300);
    EXPECT_EQ("12.3,0.0 0.0 1000000.0", out);
}

}  // namespace
}  // namespace trelvane
