/*
 * Checks how levels are sampled along a cut line, with a function in place of a real raster.
 * sampleDemProfile() places points along the line by the spacing rule, asks slopeWithHole() for
 * their levels and returns a profile or throws a GisError. The rule holds the spacing, then a flag
 * that makes too fine a spacing an error instead of widening it, then one that leaves out nodata
 * points. The names passed in serve to build the messages.
 */
#include "prepare/dem_profiles.h"

#include <gtest/gtest.h>

#include "gis/gis_error.h"

namespace trelvane::prepare {
namespace {

using gis::PlanPoint;
using gis::Sample;
using gis::SampleStatus;
using Line = std::vector<PlanPoint>;

// A DEM of level 10 + x / 10 on 0 <= x <= 100, nodata on 40 < x < 50.
std::vector<Sample> slopeWithHole(std::span<const PlanPoint> points) {
    std::vector<Sample> samples;
    for (const PlanPoint& p : points) {
        if (p.x < 0 || p.x > 100) {
            // The last member is the distance beyond the nearer end of the DEM: x = 104.5 gives
            // 4.5.
            samples.push_back({SampleStatus::outside, 0, p.x < 0 ? -p.x : p.x - 100});
        } else if (p.x > 40 && p.x < 50) {
            // Both bounds are strict, so x = 40 and x = 50 still have levels.
            samples.push_back({SampleStatus::noData, 0, 0});
        } else {
            samples.push_back({SampleStatus::level, 10 + p.x / 10, 0});
        }
    }
    return samples;
}

std::string errorOf(const Line& line, const SpacingRule& rule) {
    try {
        sampleDemProfile(line, rule, slopeWithHole, "section 3 (id XS-3)", "dem.tif");
    } catch (const gis::GisError& error) {
        return error.what();
    }
    // Matches none of the expected messages, so a case that fails to throw shows up as a mismatch.
    return "no error";
}

TEST(DemProfiles, LevelsAlongTheCutLine) {
    DemProfile profile =
        sampleDemProfile(Line{{0, 5}, {30, 5}}, {12, false, false}, slopeWithHole, "s", "dem.tif");
    ASSERT_EQ(4u, profile.points.size());
    // Steps of 12 on a line of 30 give stations 0, 12 and 24, and the end point follows after a
    // shorter step of 6. The level at x = 12 is 10 + 1.2.
    const double expected[][4] = {
        {0, 5, 0, 10}, {12, 5, 12, 11.2}, {24, 5, 24, 12.4}, {30, 5, 30, 13}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i][0], profile.points[i].x);
        EXPECT_EQ(expected[i][1], profile.points[i].y);
        EXPECT_EQ(expected[i][2], profile.points[i].station);
        EXPECT_DOUBLE_EQ(expected[i][3], profile.points[i].z);
    }
    EXPECT_FALSE(profile.widened);
}

TEST(DemProfiles, TooFineADefaultSpacingIsWidenedToFiveHundredPoints) {
    DemProfile profile = sampleDemProfile(Line{{0, 0}, {40, 0}}, {0.01, false, false},
                                          slopeWithHole, "s", "dem.tif");
    EXPECT_TRUE(profile.widened);
    EXPECT_EQ(500u, profile.points.size());
    // A spacing of 0.01 would give 4001 points. 500 points have 499 gaps between them, hence 40 /
    // 499.
    EXPECT_DOUBLE_EQ(40.0 / 499, profile.spacing);
    EXPECT_EQ(40, profile.points.back().station);
    // 499 points fit at spacing 40/498 and stay as they are.
    DemProfile fits = sampleDemProfile(Line{{0, 0}, {40, 0}}, {40.0 / 498, false, false},
                                       slopeWithHole, "s", "dem.tif");
    EXPECT_FALSE(fits.widened);
    EXPECT_EQ(499u, fits.points.size());
}

TEST(DemProfiles, ErrorsNameTheSectionAndWhatIsWrong) {
    struct Case {
        Line line;
        SpacingRule rule;
        std::string message;
    };
    // In the first case the distance and the place belong to different points: 4.5 m is the
    // overshoot at x = 104.5, the greatest, while the station is that of the first point outside,
    // x = -3. In the second, x = 40 still has a level, so x = 42 at station 12 is the first nodata
    // point.
    const Case cases[] = {
        {{{-3, 0}, {20, 0}, {104.5, 0}},
         {1, false, false},
         "dem.tif: the cut line of section 3 (id XS-3) leaves the raster by up to 4.500 m "
         "(first outside at station 0.000, x -3.000, y 0.000)"},
        {{{30, 0}, {60, 0}},
         {2, false, false},
         "dem.tif: section 3 (id XS-3) samples a nodata cell at station 12.000, x 42.000, "
         "y 0.000 (--skip-nodata leaves such points out)"},
        {{{0, 0}, {40, 0}},
         {0.05, true, false},
         "section 3 (id XS-3): a spacing of 0.050 m gives 801 DEM points along its cut line of "
         "40.000 m, more than 500; a spacing of at least 0.080 m fits"},
        {{{41, 0}, {49, 0}},
         {1, false, true},
         "dem.tif: section 3 (id XS-3) keeps 0 DEM point(s) off nodata cells"},
        {{{5, 5}, {5, 5}}, {1, false, false}, "section 3 (id XS-3): its cut line has no length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_NE(std::string::npos, errorOf(c.line, c.rule).find(c.message))
            << errorOf(c.line, c.rule);
    }
}

TEST(DemProfiles, SkippedNoDataPointsAreLeftOutAndCounted) {
    DemProfile profile =
        sampleDemProfile(Line{{30, 0}, {60, 0}}, {2, false, true}, slopeWithHole, "s", "dem.tif");
    // Steps of 2 from 30 to 60 make 16 points, of which 12 remain.
    EXPECT_EQ(4u, profile.skippedNoData);  // x = 42, 44, 46, 48
    ASSERT_EQ(12u, profile.points.size());
    // Point 5 is x = 40 and point 6 is x = 50, the two edges of the hole.
    EXPECT_EQ(10, profile.points[5].station);
    EXPECT_EQ(20, profile.points[6].station);  // the gap keeps its stations
}

}  // namespace
}  // namespace trelvane::prepare
