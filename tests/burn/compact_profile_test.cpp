// Densified profiles kept compact: every value given back bit for bit, or
// nothing kept at all.
#include "burn/compact_profile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/zero_filled.h"

namespace trelvane::burn {
namespace {

using testing::ZeroFilled;

// Writes by index without resizing, so the profile must already have room for the list. Points
// left by an earlier, longer fill stay behind `pointCount` and do not count.
void fill(SectionProfile& profile, const std::vector<ProfilePoint>& points) {
    profile.pointCount = static_cast<int32_t>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) profile.points[i] = points[i];
}

// Compares representations because == would take 0.0 and -0.0 for equal and a NaN for different
// from itself.
bool sameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Points a densifier would write: 20 steps per segment, rounded to
// thousandths, at coordinates of UTM size.
std::vector<ProfilePoint> densifiedLine(double x0, double y0, int segments) {
    std::vector<ProfilePoint> points;
    // The end point is included, so 12 segments give 241 points.
    for (int i = 0; i <= segments * 20; ++i) {
        // The first division is an integer one and picks the segment; the remainder picks the step
        // in it. For i = 45 that is 2 * 0.731 + 5 * 0.731 / 20 = 1.64475.
        double step = i / 20 * 0.731 + (i % 20) * 0.731 / 20;
        // Dividing the whole number last gives the double nearest to the three-decimal value, the
        // same one that reading its text would give.
        auto thousandths = [](double v) { return std::round(v * 1000) / 1000; };
        // The line runs 1 in x for every -0.5 in y, so its length grows by sqrt(1.25), about
        // 1.118, per unit of `step`; that is the station.
        points.push_back({thousandths(x0 + step), thousandths(y0 - 0.5 * step),
                          thousandths(step * 1.118), thousandths(98.765 - std::sin(step))});
    }
    return points;
}

struct KeptCase {
    const char* name;
    std::vector<ProfilePoint> points;
};

class KeptProfile : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptProfile, GivesEveryValueBackBitForBit) {
    ZeroFilled<SectionProfile> profile, restored;
    fill(*profile, GetParam().points);
    for (bool withLevels : {true, false}) {
        CompactProfile kept;
        ASSERT_TRUE(kept.keep(*profile, withLevels));
        ASSERT_TRUE(kept.kept());
        EXPECT_EQ(kept.pointCount(), profile->pointCount);
        // A count no profile can have: `restore` must set it even for the empty case, where a
        // zero-filled profile would already look right.
        restored->pointCount = -1;
        kept.restore(*restored);
        ASSERT_EQ(restored->pointCount, profile->pointCount);
        for (int32_t i = 0; i < profile->pointCount; ++i) {
            const ProfilePoint& a = profile->points[i];
            const ProfilePoint& b = restored->points[i];
            EXPECT_TRUE(sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.station, b.station))
                << "point " << i << ": " << b.x << " " << b.y << " " << b.station;
            // The round without levels runs second, on a `restored` that still holds the levels of
            // the first, so `restore` has to write 0.0 over them and cannot just leave z alone.
            EXPECT_TRUE(sameBits(withLevels ? a.z : 0.0, b.z)) << "point " << i << ": " << b.z;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, KeptProfile,
    ::testing::Values(KeptCase{"empty", {}},
                      KeptCase{"one point", {{1500000.125, 5400000.5, 0, -3.25}}},
                      KeptCase{"densified at UTM size",
                               densifiedLine(1500012.345, 5400987.654, 12)},
                      KeptCase{"densified near 0", densifiedLine(0.001, -0.002, 3)},
                      // Jumps of every size and sign, past what one half-byte holds.
                      KeptCase{"jumps",
                               {{0, 0, 0, 0},
                                {999999999.999, -999999999.999, 7, -7},
                                {-999999999.999, 999999999.999, 7.001, 123456.789},
                                {0.008, 0.007, 8, -0.001},
                                {0.009, 0.015, 23, 0}}}),
    [](const ::testing::TestParamInfo<KeptCase>& test) {
        // Test names may hold only letters, digits and underscores, so "one point" becomes
        // "one_point". The cast keeps a negative char away from isalnum, which is undefined for
        // it.
        std::string name = test.param.name;
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(CompactProfile, KeepsNothingOfAProfileWithAValueItCannotGiveBack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last value, 0.1 + 0.2, is one step off the double nearest to 0.3: it looks like one
    // decimal but would come back with other bits.
    const double cases[] = {0.0005,  // more than three decimals
                            1e-35,   // written in exponent form
                            -0.0,    // the sign would be lost
                            1e13,    // beyond whole thousandths
                            nan,    std::numeric_limits<double>::infinity(), 0.1 + 0.2};
    ZeroFilled<SectionProfile> profile;
    for (double value : cases) {
        for (int column = 0; column < 4; ++column) {
            // Built afresh for every value and column, so exactly one field of point 5 is out of
            // order and a refusal can only come from it.
            std::vector<ProfilePoint> points = densifiedLine(1000, 2000, 1);
            double* fields[4] = {&points[5].x, &points[5].y, &points[5].station, &points[5].z};
            *fields[column] = value;
            fill(*profile, points);
            // The same object takes both calls: after refusing the profile with levels it must
            // hold nothing, yet still accept the profile without them when the bad value is a
            // level.
            CompactProfile kept;
            EXPECT_FALSE(kept.keep(*profile, true)) << value << " in column " << column;
            EXPECT_FALSE(kept.kept());
            // Without levels, a level that cannot be kept does not matter.
            EXPECT_EQ(kept.keep(*profile, false), column == 3) << value << " in column " << column;
        }
    }
}

}  // namespace
}  // namespace trelvane::burn
