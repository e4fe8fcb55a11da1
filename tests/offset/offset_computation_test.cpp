/*
 * Checks the offset computation on small made-up sections whose widths, areas and point numbers
 * can be worked out by hand. The section tests fill a DEM profile, and often a surveyed one, call
 * run(), which takes both through the DEM analysis and then the survey alignment, and read the
 * results and wet station tables that the two steps share. Sections, points and table entries are
 * numbered from 1. The inputs are whole numbers or short binary fractions, so doubles are compared
 * for exact equality. The last two tests work on a wet station table alone and compare
 * WetFlagLookup with wetFlagAt.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "offset/dem_analysis.h"
#include "offset/surveyed_area.h"
#include "support/zero_filled.h"

namespace trelvane {
namespace {

using testing::ZeroFilled;

struct StationLevel {
    double station;
    double z;
};

// A section along the x axis: x = station, y = lineY.
void fillSection(ProfileSet& set, int32_t s, const std::vector<StationLevel>& points,
                 bool keepThalweg, double lineY = 0.0) {
    // An empty list calls neither function and leaves the section as it was, which the "no points"
    // case needs. The caller sets sectionCount itself. Surveyed sections pass true for keepThalweg
    // in these tests, DEM sections false.
    for (std::size_t i = 0; i < points.size(); ++i) {
        ProfilePoint p{points[i].station, lineY, points[i].station, points[i].z};
        if (i == 0)
            startSection(set, s, p, keepThalweg);
        else
            appendPoint(set, s, p, keepThalweg);
    }
}

// Inputs and outputs of one computation. They start out as zeros, and tests rely on that: a
// section never filled reads as zeros, not as leftovers.
struct Computation {
    ZeroFilled<ProfileSet> surveyed;
    ZeroFilled<ProfileSet> dem;
    ZeroFilled<SectionResults> results;
    ZeroFilled<WetStationTables> tables;

    void run() {
        // The DEM step has to come first, because the survey step works with the DEM's ends and
        // wet flags.
        analyseDemSections(*surveyed, *dem, *results, *tables, RunThreads{});
        alignSurveyedSections(*surveyed, *dem, *results, *tables, RunThreads{});
    }
};

TEST(DemAnalysis, WetSegmentsWidthAndArea) {
    Computation c;
    c.surveyed->sectionCount = 1;
    c.dem->sectionCount = 1;
    fillSection(*c.surveyed, 1, {{0, 6}, {2, 1}}, true);
    fillSection(*c.dem, 1, {{0, 5}, {1, 2}, {3, 2}, {4, 5}}, false);
    c.run();
    const SectionResult& r = c.results->of(1);
    // The surveyed 1 lies below the DEM's lowest 2, so the DEM area is measured down to 1: segment
    // 1 gives (4 + 1) / 2 * 1 = 2.5 and segment 2 gives 1 * 2 = 2, together 4.5.
    EXPECT_EQ(1.0, r.minLevel);
    EXPECT_EQ(5.0, r.bankLevel);
    EXPECT_EQ(4.0, r.demLast.x);
    // Segments 1 and 2 end below the bank; segment 3 ends exactly at it and is dry.
    EXPECT_EQ(3.0, r.wetWidth);
    EXPECT_EQ(((5.0 + 2.0) - 2.0) / 2 * 1 + 1.0 * 2, r.demArea);
    const WetStationTable& t = c.tables->of(1);
    EXPECT_EQ(1.0, t.entry(1).endStation);
    EXPECT_EQ(1.0, t.entry(1).wetFlag);
    EXPECT_EQ(3.0, t.entry(2).endStation);
    EXPECT_EQ(4.0, t.entry(3).endStation);
    EXPECT_EQ(0.0, t.entry(3).wetFlag);
}

// The bank is the higher of the two end levels, and a segment is wet when its end point lies
// strictly below it. With ends 6 and 4 the last segment ends at 4 < 6 and is wet; with ends 4 and
// 6 it ends on the bank and is dry.
TEST(DemAnalysis, EndLevelsDecideTheBank) {
    struct Case {
        const char* name;
        std::vector<StationLevel> dem;
        double bankLevel;
        std::vector<double> wetFlags;
    } cases[] = {
        {"point 1 higher: last segment wet", {{0, 6}, {1, 2}, {2, 4}}, 6.0, {1.0, 1.0}},
        {"point n higher: last segment dry", {{0, 4}, {1, 2}, {2, 6}}, 6.0, {1.0, 0.0}},
        {"segment 1 wet although point 1 is the bank", {{0, 6}, {1, 5.5}, {2, 6}}, 6.0, {1.0, 0.0}},
        {"flat section all dry", {{0, 3}, {1, 3}, {2, 3}}, 3.0, {0.0, 0.0}},
        {"single point", {{7, 3}}, 3.0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Computation c;
        c.dem->sectionCount = 1;
        fillSection(*c.dem, 1, k.dem, false);
        c.run();
        EXPECT_EQ(k.bankLevel, c.results->of(1).bankLevel);
        double width = 0;
        for (std::size_t j = 0; j < k.wetFlags.size(); ++j) {
            EXPECT_EQ(k.wetFlags[j], c.tables->of(1).entry(static_cast<int32_t>(j) + 1).wetFlag)
                << j;
            width += k.wetFlags[j];
        }
        // Every segment here is 1 long, so the wet width equals the sum of the flags.
        EXPECT_EQ(width, c.results->of(1).wetWidth);
    }
}

TEST(DemAnalysis, SectionWithoutDemPointsKeepsZeros) {
    Computation c;
    c.dem->sectionCount = 2;
    fillSection(*c.dem, 2, {{0, -3}, {1, -4}}, false);
    c.run();
    EXPECT_EQ(0.0, c.results->of(1).bankLevel);
    EXPECT_EQ(0.0, c.results->of(1).demLast.x);
    EXPECT_EQ(0.0, c.results->of(1).wetWidth);
    // No surveyed section 2: its surveyed minZ reads 0, the DEM's is lower.
    EXPECT_EQ(-4.0, c.results->of(2).minLevel);
}

TEST(DemAnalysis, DecreasingStationsEnterWithTheirSign) {
    Computation c;
    c.dem->sectionCount = 1;
    fillSection(*c.dem, 1, {{10, 5}, {8, 1}, {4, 1}, {0, 5}}, false);
    c.run();
    // End stations count from the section's first point: 8 - 10 = -2 and 0 - 10 = -10. The two wet
    // segments therefore add -2 and -4 to the width, which comes out as -6.
    EXPECT_EQ(-2.0, c.tables->of(1).entry(1).endStation);
    EXPECT_EQ(-10.0, c.tables->of(1).entry(3).endStation);
    EXPECT_EQ(-6.0, c.results->of(1).wetWidth);
}

TEST(SurveyedArea, NearestPointsAndStretch) {
    Computation c;
    c.surveyed->sectionCount = 1;
    c.dem->sectionCount = 1;
    // DEM from station 1 to 5, wet over its whole length but the last segment.
    fillSection(*c.dem, 1, {{1, 6}, {2, 3}, {4, 3}, {5, 6}}, false);
    // Surveyed points 0..6; points 1 and 7 lie outside the DEM ends.
    fillSection(*c.surveyed, 1, {{0, 9}, {1, 6}, {2, 2}, {3, 2}, {4, 2}, {5, 6}, {6, 9}}, true);
    c.run();
    const SectionResult& r = c.results->of(1);
    // The DEM ends at x = 1 and x = 5 coincide with surveyed points 2 and 6, so the stretch covers
    // segments 2 to 5. A wet segment 5 would add another 2 to the area.
    EXPECT_EQ(2, r.nearFirst);
    EXPECT_EQ(6, r.nearLast);
    EXPECT_EQ(2.0, r.minLevel);
    // Segments 2..4 are wet (trapezoid 2 + rectangles 0 + 0), segment 5 takes the dry flag.
    EXPECT_EQ(((6.0 + 2.0) - 4.0) / 2 * 1, r.surveyedArea);
}

TEST(SurveyedArea, SectionsWithoutAStretch) {
    // The area needs nearFirst below nearLast. One point gives 1 and 1, and in the reversed
    // section the DEM's first end at x = 0 is nearest to point 3 and its last at x = 4 to point 1,
    // so neither has a segment to add.
    struct Case {
        const char* name;
        std::vector<StationLevel> surveyed;
        int32_t nearFirst;
        int32_t nearLast;
    } cases[] = {
        {"no points", {}, 0, 0},
        {"one point", {{2, 1}}, 1, 1},
        {"stored opposite to the DEM", {{4, 1}, {2, 0}, {0, 1}}, 3, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Computation c;
        c.surveyed->sectionCount = 1;
        c.dem->sectionCount = 1;
        fillSection(*c.dem, 1, {{0, 5}, {2, 1}, {4, 5}}, false);
        fillSection(*c.surveyed, 1, k.surveyed, true);
        c.run();
        EXPECT_EQ(k.nearFirst, c.results->of(1).nearFirst);
        EXPECT_EQ(k.nearLast, c.results->of(1).nearLast);
        EXPECT_EQ(0.0, c.results->of(1).surveyedArea);
    }
}

TEST(SurveyedArea, EqualDistancesChooseTheLowerNumber) {
    Computation c;
    c.surveyed->sectionCount = 1;
    c.dem->sectionCount = 1;
    fillSection(*c.dem, 1, {{5, 5}, {6, 1}, {7, 5}}, false, 0.0);
    // Both points lie exactly 1 from the DEM's first end (5, 0), one on each side of the line.
    ProfilePoint a{5, 1, 0, 1}, b{5, -1, 1, 1};
    startSection(*c.surveyed, 1, a, true);
    appendPoint(*c.surveyed, 1, b, true);
    c.run();
    EXPECT_EQ(1, c.results->of(1).nearFirst);
}

TEST(SurveyedArea, NoPointNearerThanTheSearchStartGivesNoArea) {
    Computation c;
    c.surveyed->sectionCount = 1;
    c.dem->sectionCount = 1;
    fillSection(*c.dem, 1, {{0, 5}, {2e9, 1}, {4e9, 5}}, false);
    // Point 1 is the nearer one to the DEM's first end, yet at 1.5e9 it is still too far for the
    // search, and 0 stands for no point found. Point 2 falls on the last end and is found.
    fillSection(*c.surveyed, 1, {{1.5e9, 0}, {4e9, 0}}, true);
    c.run();
    EXPECT_EQ(0, c.results->of(1).nearFirst);
    EXPECT_EQ(2, c.results->of(1).nearLast);
    EXPECT_EQ(0.0, c.results->of(1).surveyedArea);
}

WetStationTable& tableOf(ZeroFilled<WetStationTables>& tables,
                         const std::vector<WetStationEntry>& entries) {
    // The array behind the table is indexed from 0, unlike entry(). The reference returned points
    // into `tables`, which must outlive it.
    WetStationTable& t = tables->of(1);
    for (std::size_t i = 0; i < entries.size(); ++i) t.entries[i] = entries[i];
    return t;
}

TEST(WetFlagLookup, FirstQualifyingEntryInTableOrder) {
    ZeroFilled<WetStationTables> tables;
    // Stations that go back: the first entry reaching r decides, not the nearest.
    const WetStationTable& t = tableOf(tables, {{2, 1}, {1, 0}, {3, 0}, {2.5, 1}});
    struct Case {
        double r;
        double flag;
    } cases[] = {{-1, 1},  {0, 1},   {2, 1},    {1.5, 1}, {2.1, 0},
                 {2.4, 0}, {2.5, 0}, {2.75, 1}, {3, 1},   {3.5, 1}};
    // Room for the lookup to work in, one double for each table entry.
    double runningMaximum[4];
    WetFlagLookup fast(t, 4, runningMaximum);
    // For 2.1 to 2.5 the third entry, ending at 3, is the first to reach r and gives 0. The probes
    // 2.75 and 3 lie past the last entry's 2.5 and expect its flag 1, although the third entry
    // reaches them too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        EXPECT_EQ(c.flag, wetFlagAt(t, 4, c.r));
        EXPECT_EQ(c.flag, fast.at(c.r));
    }
    // Without entries there is no flag to find, and both ways answer 0.
    EXPECT_EQ(0.0, wetFlagAt(t, 0, 1.0));
    WetFlagLookup empty(t, 0, runningMaximum);
    EXPECT_EQ(0.0, empty.at(1.0));
}

TEST(WetFlagLookup, FastLookupMatchesThePlainScan) {
    // The fixed seed makes a failing round come back the same on the next run.
    std::mt19937_64 random(20261222);
    ZeroFilled<WetStationTables> tables;
    WetStationTable& t = tables->of(1);
    std::vector<double> runningMaximum(MaxPointsPerSection);
    for (int round = 0; round < 300; ++round) {
        // The table is not cleared between rounds, so entries after n may hold values of a longer
        // earlier round, which neither lookup may read.
        int32_t n = 1 + static_cast<int32_t>(random() % 400);
        bool decreasing = round % 3 == 0;
        double station = 0;
        for (int32_t j = 1; j <= n; ++j) {
            // Steps run from 0 to 2, or from -1 to 1 in every third round, where the stations go
            // back and forth. A step of 0 repeats a station.
            double step = static_cast<double>(random() % 9) * 0.25 - (decreasing ? 1.0 : 0.0);
            station += step;
            t.entry(j) = WetStationEntry{station, static_cast<double>(random() % 2)};
        }
        WetFlagLookup fast(t, n, runningMaximum.data());
        // Random probes, then a sweep up and down as a surveyed section makes them.
        double sweep = -5.0;
        for (int probe = 0; probe < 600; ++probe) {
            // The cast comes before the subtraction, which would wrap around in unsigned
            // arithmetic. Probes are multiples of 0.125 from -250 to 249.875; every fourth is
            // replaced by an end station, to hit the equal case.
            double r = static_cast<double>(static_cast<int64_t>(random() % 4000) - 2000) * 0.125;
            if (probe % 4 == 0)
                r = t.entry(1 + static_cast<int32_t>(random() % static_cast<uint64_t>(n)))
                        .endStation;
            // From probe 200 on the sweep replaces the random value: 200 probes up, then 200 down,
            // in steps of 0 to 3.5.
            if (probe >= 200) {
                sweep += (probe < 400 ? 1.0 : -1.0) * static_cast<double>(random() % 8) * 0.5;
                r = sweep;
            }
            ASSERT_EQ(wetFlagAt(t, n, r), fast.at(r)) << "round " << round << " r " << r;
        }
    }
}

}  // namespace
}  // namespace trelvane
