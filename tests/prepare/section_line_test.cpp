/*
 * Checks the geometry of a section's line in plan: stations along it, its extension at both ends,
 * and the profile positions placed at a fixed spacing. The positions and their count come from two
 * separate functions that must agree, so several tests compare them, by hand-made cases and over
 * thousands of lengths.
 */
#include "prepare/section_line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace trelvane::prepare {
namespace {

using Line = std::vector<PlanPoint>;

TEST(SectionLine, StationsAreDistancesAlongTheLine) {
    EXPECT_EQ((std::vector<double>{0, 5, 11}), stationsAlong(Line{{0, 0}, {3, 4}, {3, 10}}));
    // A repeated vertex keeps its place in the result with the same station, so the stations still
    // match the vertices one to one.
    EXPECT_EQ((std::vector<double>{0, 0, 5}), stationsAlong(Line{{0, 0}, {0, 0}, {3, 4}}));
    EXPECT_EQ(11, planLength(Line{{0, 0}, {3, 4}, {3, 10}}));
}

TEST(SectionLine, ExtensionFollowsTheEndSegments) {
    // Both ends are doubled, so the direction has to come from the nearest segment that has a
    // length. At the start, (3, 4) / 5 times 5 gives (-3, -4); at the end, 5 more along y gives
    // (3, 15).
    Line extended = extendedLine(Line{{0, 0}, {0, 0}, {3, 4}, {3, 10}, {3, 10}}, 5);
    ASSERT_EQ(5u, extended.size());
    EXPECT_DOUBLE_EQ(-3, extended.front().x);
    EXPECT_DOUBLE_EQ(-4, extended.front().y);
    EXPECT_DOUBLE_EQ(3, extended[3].x);  // inner vertices stay
    EXPECT_DOUBLE_EQ(3, extended.back().x);
    EXPECT_DOUBLE_EQ(15, extended.back().y);
    Line unchanged = extendedLine(Line{{1, 2}, {4, 6}}, 0);
    EXPECT_EQ(4, unchanged.back().x);
}

TEST(SectionLine, PositionsEverySpacingAndTheEnd) {
    struct Case {
        Line line;
        double spacing;
        std::vector<double> stations;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}}, 4, {0, 4, 8, 10}},
        {{{0, 0}, {8, 0}}, 4, {0, 4, 8}},             // the end on a step: once
        {{{0, 0}, {8.0004, 0}}, 4, {0, 4, 8.0004}},   // a last step under 0.5 mm merges
        {{{0, 0}, {8.001, 0}}, 4, {0, 4, 8, 8.001}},  // a millimetre does not
        {{{0, 0}, {3, 0}}, 4, {0, 3}},
        {{{0, 0}, {3, 4}, {3, 10}}, 5, {0, 5, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.back().x);
        std::vector<ProfilePosition> positions = profilePositions(c.line, c.spacing);
        std::vector<double> stations;
        for (const ProfilePosition& p : positions) stations.push_back(p.station);
        EXPECT_EQ(c.stations, stations);
        // The count is worked out from the length alone, and it must follow the same merging rule
        // as the positions. For 8.0004 at spacing 4 both give 3.
        EXPECT_EQ(c.stations.size(), profilePositionCount(planLength(c.line), c.spacing));
    }
}

TEST(SectionLine, PositionsLieOnTheLineAtTheirStation) {
    // The segments are 5, 6 and 8 long, so the expected point changes its formula at stations 5
    // and 11.
    Line line{{0, 0}, {3, 4}, {3, 10}, {-5, 10}};
    for (const ProfilePosition& p : profilePositions(line, 0.7)) {
        SCOPED_TRACE(p.station);
        double expectedX, expectedY;
        if (p.station <= 5) {
            expectedX = 0.6 * p.station, expectedY = 0.8 * p.station;
        } else if (p.station <= 11) {
            expectedX = 3, expectedY = 4 + (p.station - 5);
        } else {
            expectedX = 3 - (p.station - 11), expectedY = 10;
        }
        EXPECT_NEAR(expectedX, p.at.x, 1e-12);
        EXPECT_NEAR(expectedY, p.at.y, 1e-12);
    }
}

TEST(SectionLine, CountsBeyondAnyProfileStayBounded) {
    // The quotients here are far beyond any usable count, the first even beyond a double, so the
    // result stops at 10^15. The last line is below that bound and exact: 10^8 steps and the
    // start.
    EXPECT_EQ(1000000000000000u, profilePositionCount(1e300, 1e-300));
    EXPECT_EQ(1000000000000000u, profilePositionCount(1e12, 1e-6));
    EXPECT_EQ(100000001u, profilePositionCount(1e8, 1));
}

TEST(SectionLine, CountAgreesWithThePositionsForManyLengths) {
    // Lengths run from 0.0137 to 41.0863. Neither 0.1 nor 1/3 is exact in binary, so a count and a
    // list that round differently near a whole step would disagree for some of them.
    for (int i = 1; i < 3000; ++i) {
        double length = i * 0.0137;
        Line line{{0, 0}, {length, 0}};
        for (double spacing : {0.1, 0.5, 1.0 / 3}) {
            ASSERT_EQ(profilePositions(line, spacing).size(), profilePositionCount(length, spacing))
                << length << " " << spacing;
        }
    }
}

}  // namespace
}  // namespace trelvane::prepare
