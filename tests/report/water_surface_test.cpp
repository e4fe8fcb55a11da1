/*
 * Checks the water width of a profile and the mean missing depth against values worked by hand.
 * Water is taken to reach 5 cm above the lowest point, and segments that cross this level count in
 * part. The width then divides the missing area.
 */
#include "report/water_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace trelvane {
namespace {

// The station also serves as x, with y at 0.
std::vector<ProfilePoint> profile(std::initializer_list<std::pair<double, double>> points) {
    std::vector<ProfilePoint> result;
    for (auto [station, z] : points) result.push_back({station, 0.0, station, z});
    return result;
}

// In the first case the level is 13.05: 2 * 0.05 / 1 = 0.1 going in, 4 in full, and 2 * 0.03 /
// 0.05 = 1.2 going out, together 5.3.
TEST(WaterSurface, WaterWidthOfProfilesWorkedByHand) {
    struct Case {
        const char* name;
        std::vector<ProfilePoint> dem;
        double width;
    } cases[] = {
        {"the header's profile: parts of the segments into and out of the water",
         profile({{0, 14}, {2, 13}, {6, 13.02}, {8, 13.07}, {10, 16}}), 5.3},
        {"a point at exactly 5 cm is within, and the rise beyond it only up to 5 cm",
         profile({{0, 13.05}, {4, 13}, {5, 14.05}}), 4 + 0.05 / 1.05},
        {"two pools: both stretches count",
         profile({{0, 13}, {1, 13}, {2, 15}, {3, 13.04}, {4, 13.04}}),
         1 + 0.05 / 2 + 0.01 / 1.96 + 1},
        {"a flat profile is water all along", profile({{0, 7}, {3, 7}, {9, 7}}), 9},
        {"stations counted down", profile({{10, 16}, {6, 13}, {2, 13}, {0, 16}}),
         4 * 0.05 / 3 + 4 + 2 * 0.05 / 3},
        {"one point", profile({{0, 13}}), 0},
        {"no points", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.width, waterWidth(c.dem), 1e-9);
    }
}

TEST(WaterSurface, MeanMissingDepthIsTheMissingAreaOverTheWaterWidth) {
    // 7.95 / 5.3 = 1.5, within rounding.
    EXPECT_NEAR(
        1.5,
        meanMissingDepth(7.95,
                         waterWidth(profile({{0, 14}, {2, 13}, {6, 13.02}, {8, 13.07}, {10, 16}}))),
        1e-12);
    EXPECT_EQ(-0.25, meanMissingDepth(-1, 4));
    // Without any water width there is no mean, which NaN marks.
    EXPECT_TRUE(std::isnan(meanMissingDepth(3, 0)));
}

}  // namespace
}  // namespace trelvane
