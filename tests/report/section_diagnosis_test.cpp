/*
 * Checks the diagnosis of sections against numbers worked out by hand, and the CSV text made from
 * it. Each test fills surveyed and DEM profiles in zeroed stores, lets the run's own two steps
 * analyse the DEM and align the survey, and then diagnoses the results those steps left behind.
 * Sections are numbered from 1 in the stores, while the diagnoses are a vector from 0, so section
 * 2 is d[1]. In the worked numbers areas are measured upwards from the lowest level of both
 * profiles, and the offset is the DEM area less the surveyed area, over the wet width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "offset/dem_analysis.h"
#include "offset/surveyed_area.h"
#include "report/section_diagnosis.h"
#include "report/summary_table.h"
#include "support/zero_filled.h"

namespace trelvane {
namespace {

using testing::ZeroFilled;

// A profile point given in plan (x, y), with its station and level.
struct Point {
    double x;
    double y;
    // Given apart from x and y, so that a case can make the stations longer than the line,
    // shorter, or running backwards.
    double station;
    double z;
};

// The first point opens the section and the others are appended to it. An empty list touches
// nothing, and the section stays zeroed, with no points. The tests pass true for surveyed profiles
// and false for DEM ones.
void fill(ProfileSet& set, int32_t s, const std::vector<Point>& points, bool keepThalweg) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        ProfilePoint p{points[i].x, points[i].y, points[i].station, points[i].z};
        if (i == 0)
            startSection(set, s, p, keepThalweg);
        else
            appendPoint(set, s, p, keepThalweg);
    }
}

// Points along the x axis, x = station.
std::vector<Point> alongX(const std::vector<std::pair<double, double>>& stationLevels) {
    std::vector<Point> points;
    for (auto [station, z] : stationLevels) points.push_back({station, 0.0, station, z});
    return points;
}

// A DEM channel 10 m wide along the x axis: bank 5 at both ends, bed 2.
const std::vector<Point> DemChannel = alongX({{0, 5}, {1, 2}, {9, 2}, {10, 5}});

// The stores of one run, all zero at the start, so a section that a test does not fill counts as
// one without points.
struct Sections {
    ZeroFilled<ProfileSet> surveyed;
    ZeroFilled<ProfileSet> dem;
    ZeroFilled<SectionResults> results;
    ZeroFilled<WetStationTables> tables;

    // Sets the same count for both profile sets, then runs the steps in order: the DEM analysis
    // and the alignment share the results and tables, and the diagnosis reads the results last.
    // Fill the sections before calling it.
    std::vector<SectionDiagnosis> diagnose(int32_t count) {
        surveyed->sectionCount = count;
        dem->sectionCount = count;
        analyseDemSections(*surveyed, *dem, *results, *tables, RunThreads{});
        alignSurveyedSections(*surveyed, *dem, *results, *tables, RunThreads{});
        return diagnoseSections(*surveyed, *dem, *results);
    }
};

// Keeps the order and any repeats, so comparing with a list also checks the order in which
// warnings are raised.
std::vector<WarningKind> kindsOf(const SectionDiagnosis& d) {
    std::vector<WarningKind> kinds;
    for (const DiagnosisWarning& w : d.warnings) kinds.push_back(w.kind);
    return kinds;
}

TEST(SectionDiagnosis, HandWorkedSectionGivesTheRunsNumbers) {
    Sections s;
    fill(*s.surveyed, 1, alongX({{0, 5}, {1, 1}, {3, 1}, {4, 5}}), true);
    fill(*s.dem, 1, alongX({{0, 5}, {1, 2}, {3, 2}, {4, 5}}), false);
    SectionDiagnosis d = s.diagnose(1).at(0);
    EXPECT_EQ(1.0, d.minLevel);
    EXPECT_EQ(5.0, d.bankLevel);
    // The segments from 0 to 1 and from 1 to 3 are wet, the last one is dry: 1 + 2 = 3. Above
    // level 1 they hold 1 * (4 + 1) / 2 + 2 * 1 = 4.5.
    EXPECT_EQ(3.0, d.wetWidth);
    EXPECT_EQ(4.5, d.demArea);
    // The last surveyed segment ends where the DEM's dry last segment ends.
    EXPECT_EQ(2.0, d.surveyedArea);
    ASSERT_TRUE(d.hasOffset);
    EXPECT_EQ((4.5 - 2.0) / 3.0, d.computedOffset);
    EXPECT_EQ(d.computedOffset, d.usedOffset);
    EXPECT_EQ("0.833", fixedText(d.computedOffset, OffsetFormat));
    // Point numbers count from 1, so these are the first and the last of the four surveyed points.
    EXPECT_EQ(1, d.nearFirst);
    EXPECT_EQ(4, d.nearLast);
    EXPECT_EQ(0.0, d.nearFirstDistance);
    EXPECT_EQ(0.0, d.nearLastDistance);
    EXPECT_EQ(4.0, d.width);
    EXPECT_EQ(1.0, d.thalweg.z);
    // The points at x = 1 and x = 3 are equally low; the first of them is the thalweg.
    EXPECT_EQ(1.0, d.thalweg.x);
    EXPECT_TRUE(d.warnings.empty());
}

TEST(SectionDiagnosis, EachWarningWithItsMeasuredValue) {
    struct Case {
        const char* name;
        std::vector<Point> surveyed;
        std::vector<Point> dem;
        // All warnings of the case in the order they are raised; an empty list means that none may
        // appear.
        std::vector<WarningKind> kinds;
        double measured;  // of the first warning
        // What the first warning's value is held against: 5 % of the line's length for a far end,
        // the plan length for stations, twice the water width for the floodplain (2 * 2.05 = 4.1).
        double limit;
    } cases[] = {
        {"the survey starts 1 m inside the DEM start; tolerance 5 % of 10 m",
         alongX({{1, 5}, {2, 1}, {9, 1}, {10, 5}}),
         DemChannel,
         {WarningKind::firstEndFar},
         1.0,
         0.5},
        {"the survey stops 2 m short of the DEM end",
         alongX({{0, 5}, {1, 1}, {8, 1}}),
         DemChannel,
         {WarningKind::lastEndFar},
         2.0,
         0.5},
        {"an end within the tolerance is no warning",
         alongX({{0.4, 5}, {1, 1}, {9, 1}, {10, 5}}),
         DemChannel,
         {},
         0,
         0},
        {"survey stored from the far bank: nearFirst 4 after nearLast 1",
         {{10, 0, 0, 5}, {9, 0, 1, 1}, {1, 0, 9, 1}, {0, 0, 10, 5}},
         DemChannel,
         {WarningKind::oppositeDirection},
         4.0,
         1.0},
        {"surveyed stations 20 % longer than the line",
         {{0, 0, 0, 5}, {1, 0, 1.2, 1}, {9, 0, 10.8, 1}, {10, 0, 12, 5}},
         DemChannel,
         {WarningKind::surveyedStations},
         12.0,
         10.0},
        {"DEM stations half the line's length",
         alongX({{0, 5}, {1, 1}, {9, 1}, {10, 5}}),
         {{0, 0, 0, 5}, {2, 0, 1, 2}, {18, 0, 9, 2}, {20, 0, 10, 5}},
         {WarningKind::lastEndFar, WarningKind::demStations},
         10.0,
         1.0},
        {"surveyed ground above the DEM bed: negative offset",
         alongX({{0, 5}, {1, 3}, {9, 3}, {10, 5}}),
         alongX({{0, 5}, {1, 2.5}, {9, 2.5}, {10, 5}}),
         {WarningKind::negativeOffset},
         (1.25 - 5.5) / 9,
         0.0},
        {"an offset written as -0.000 is no negative offset: (1.5 - 1.50255) / 9",
         alongX({{0, 5}, {1, 2.0003}, {9, 2.0003}, {10, 5}}),
         DemChannel,
         {},
         0,
         0},
        {"a wet width of 9 m over a water width of 2.05 m: the floodplain counts",
         alongX({{0, 5}, {1, 4}, {3, 4}, {4, 1}, {6, 1}, {7, 4}, {9, 4}, {10, 5}}),
         alongX({{0, 5}, {1, 4}, {3, 4}, {4, 2}, {6, 2}, {7, 4}, {9, 4}, {10, 5}}),
         {WarningKind::floodplainSpread},
         9.0,
         4.1},
        {"surveyed stations running backwards make a negative area",
         {{0, 0, 0, 5}, {1, 0, -1, 5}, {9, 0, -9, 5}, {10, 0, -10, 5}},
         DemChannel,
         {WarningKind::surveyedStations, WarningKind::offsetBeyondDepth},
         -10.0,
         10.0},
        {"no surveyed points", {}, DemChannel, {WarningKind::noSurveyedPoints}, 0.0, 0.0},
        {"a DEM line out and back has its ends together: the survey's width counts",
         alongX({{0.3, 5}, {5, 1}, {10, 5}}),
         {{0, 0, 0, 5}, {10, 0, 10, 1}, {0, 0, 0, 3}},
         {WarningKind::zeroWetWidth},
         10.0,
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New zeroed stores for each case, so that nothing of the case before remains.
        Sections s;
        fill(*s.surveyed, 1, c.surveyed, true);
        fill(*s.dem, 1, c.dem, false);
        SectionDiagnosis d = s.diagnose(1).at(0);
        EXPECT_EQ(c.kinds, kindsOf(d));
        // A failed EXPECT does not end the test, so the second condition keeps warnings[0] from
        // being read when an expected warning did not come.
        if (c.kinds.empty() || d.warnings.empty()) continue;
        EXPECT_DOUBLE_EQ(c.measured, d.warnings[0].measured);
        EXPECT_NEAR(c.limit, d.warnings[0].limit, 1e-12);
        EXPECT_FALSE(d.warnings[0].text.empty());
    }
}

// Section 1 has its bed surveyed 0.5 above the DEM's and gets (1.25 - 5.5) / 9, a negative offset;
// section 2 gets one that is deeper than its channel.
TEST(SectionDiagnosis, NegativeOffsetIsUsedAsZeroAndBeyondDepthIsMeasuredAgainstTheBank) {
    Sections s;
    fill(*s.surveyed, 1, alongX({{0, 5}, {1, 3}, {9, 3}, {10, 5}}), true);
    fill(*s.dem, 1, alongX({{0, 5}, {1, 2.5}, {9, 2.5}, {10, 5}}), false);
    // Stations running backwards along a flat survey at bank height: the
    // surveyed area is -30 and the offset (1.5 + 30) / 9 = 3.5 exceeds 5 - 2.
    fill(*s.surveyed, 2, {{0, 0, 0, 5}, {1, 0, -1, 5}, {9, 0, -9, 5}, {10, 0, -10, 5}}, true);
    fill(*s.dem, 2, DemChannel, false);
    std::vector<SectionDiagnosis> d = s.diagnose(2);
    ASSERT_TRUE(d[0].hasOffset);
    EXPECT_LT(d[0].computedOffset, 0.0);
    EXPECT_EQ(0.0, d[0].usedOffset);
    // -0.0 equals 0.0 in the comparison above, so the sign is checked on its own.
    EXPECT_FALSE(std::signbit(d[0].usedOffset));
    // The last warning, because the backward stations have already raised one of their own.
    const DiagnosisWarning& beyond = d[1].warnings.back();
    ASSERT_EQ(WarningKind::offsetBeyondDepth, beyond.kind);
    EXPECT_EQ(3.0, beyond.limit);
    EXPECT_EQ(3.5, beyond.measured);
}

// Sections 2 and 3 both have a wet width of 0 but differ in the area above it: 0 / 0 is an invalid
// operation, 10 / 0 a division by zero, and the warning texts say which.
TEST(SectionDiagnosis, ZeroWetWidthIsReportedWithoutDividing) {
    Sections s;
    fill(*s.surveyed, 1, DemChannel, true);
    fill(*s.dem, 1, DemChannel, false);
    // Section 2: a flat DEM has no wet segment and both areas are 0.
    fill(*s.surveyed, 2, alongX({{0, 9}, {10, 9}}), true);
    fill(*s.dem, 2, alongX({{0, 9}, {10, 9}}), false);
    // Section 3: the DEM runs out and back, so its wet segments cancel to a
    // width of 0 but leave an area of 10; the survey is a single point.
    fill(*s.surveyed, 3, {{0, 0, 0, 4}}, true);
    fill(*s.dem, 3, {{0, 0, 0, 5}, {10, 0, 10, 1}, {0, 0, 0, 3}}, false);
    std::vector<SectionDiagnosis> d = s.diagnose(3);
    EXPECT_TRUE(d[0].hasOffset);
    for (std::size_t i : {1u, 2u}) {
        SCOPED_TRACE(i + 1);
        EXPECT_FALSE(d[i].hasOffset);
        // An offset that does not exist is NaN, which equals nothing, not even itself, so
        // EXPECT_EQ could not test for it.
        EXPECT_TRUE(std::isnan(d[i].computedOffset));
        EXPECT_TRUE(std::isnan(d[i].usedOffset));
        ASSERT_FALSE(d[i].warnings.empty());
        EXPECT_EQ(WarningKind::zeroWetWidth, d[i].warnings.back().kind);
    }
    EXPECT_NE(std::string::npos, d[1].warnings.back().text.find("invalid operation"));
    // Above level 1 the way out holds 10 * (4 + 0) / 2 = 20 and the way back -10 * (0 + 2) / 2 =
    // -10, which leaves 10.
    EXPECT_EQ(10.0, d[2].warnings.back().measured);
    EXPECT_NE(std::string::npos, d[2].warnings.back().text.find("division by zero"));
    // The number, from 1, of the first section without an offset; 0 stands for a run that goes
    // through.
    EXPECT_EQ(2, stoppingSection(d));
    EXPECT_EQ(0, stoppingSection({d[0]}));
}

// Calls the steps itself, since diagnose() would give both sets the same count. Section 2 is
// surveyed but has no DEM: it still gets its diagnosis, without an offset, and counts as the
// section where the run stops.
TEST(SectionDiagnosis, SurveyedSectionsBeyondTheDemCountHaveNoOffset) {
    Sections s;
    fill(*s.surveyed, 1, DemChannel, true);
    fill(*s.dem, 1, DemChannel, false);
    fill(*s.surveyed, 2, DemChannel, true);
    s.surveyed->sectionCount = 2;
    s.dem->sectionCount = 1;
    analyseDemSections(*s.surveyed, *s.dem, *s.results, *s.tables, RunThreads{});
    alignSurveyedSections(*s.surveyed, *s.dem, *s.results, *s.tables, RunThreads{});
    std::vector<SectionDiagnosis> d = diagnoseSections(*s.surveyed, *s.dem, *s.results);
    ASSERT_EQ(2u, d.size());
    EXPECT_TRUE(d[0].hasOffset);
    EXPECT_FALSE(d[1].hasOffset);
    EXPECT_EQ(2, stoppingSection(d));
}

TEST(SectionDiagnosis, ThalwegDistanceLeadsToTheSectionNumberedOneLower) {
    Sections s;
    fill(*s.surveyed, 1, {{0, 0, 0, 5}, {3, 0, 3, 1}, {10, 0, 10, 5}}, true);
    fill(*s.surveyed, 2, {{20, 36, 0, 5}, {30, 36, 10, 1}, {40, 36, 20, 5}}, true);
    fill(*s.dem, 1, DemChannel, false);
    fill(*s.dem, 2, DemChannel, false);
    std::vector<SectionDiagnosis> d = s.diagnose(2);
    EXPECT_EQ(0.0, d[0].distanceToNext);
    // The differences are 27 and 36, and 27 * 27 + 36 * 36 = 2025 = 45 * 45. Section 1 has no
    // lower neighbour and keeps 0.
    EXPECT_EQ(45.0, d[1].distanceToNext);  // from (30, 36) to (3, 0)
    EXPECT_EQ(30.0, d[1].thalweg.x);
}

// The first part checks single numbers: -0.0 loses its sign, while -0.0004 keeps the minus it had
// before rounding and becomes "-0.00". The second part compares a whole table of three sections,
// the middle one without a survey.
TEST(SummaryTable, FieldsUseTheRunsDigitsAndLeaveMissingValuesEmpty) {
    struct Case {
        double value;
        FieldFormat format;
        const char* text;
    } cases[] = {
        {0.4512, OffsetFormat, "0.451"},
        {-0.01, OffsetFormat, "-0.010"},
        {-0.0, OffsetFormat, "0.000"},
        {-0.0004, SlotLevelFormat, "-0.00"},
        {548447.1234, ThalwegXyFormat, "548447.12"},
        {12345.5, DistanceFormat, "12345.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, fixedText(c.value, c.format));
    }

    Sections s;
    // The expected water widths reach 0.05 above the DEM bed: the bank falls 2.5 over 1 m, so each
    // side adds 0.05 / 2.5 = 0.02 to the 8 m of bed.
    fill(*s.surveyed, 1, alongX({{0, 5}, {1, 3}, {9, 3}, {10, 5}}), true);
    fill(*s.dem, 1, alongX({{0, 5}, {1, 2.5}, {9, 2.5}, {10, 5}}), false);
    fill(*s.dem, 2, alongX({{0, 9}, {10, 9}}), false);
    // The survey begins 1 m inside the DEM line, which gives the warning. The areas are 10.5 and
    // 4, so the offset is 6.5 / 9 = 0.722 and the missing depth 6.5 / 8.033 = 0.809.
    fill(*s.surveyed, 3, alongX({{1, 5}, {2, 1}, {9, 1}, {10, 5}}), true);
    fill(*s.dem, 3, DemChannel, false);
    std::string csv = sectionsCsv(s.diagnose(3));
    // Two warnings of one section are joined by a semicolon and need no quotes; the text of
    // section 3 holds a comma and is quoted. The empty section 2 has its thalweg at (0, 0), so the
    // distances of 1.00 and 2.00 are measured from and to that point.
    EXPECT_EQ(
        "section,source_id,offset_computed,offset_used,water_width,wet_width,missing_depth,"
        "dem_area,surveyed_area,min_level,bank_level,near_first,near_first_distance,near_last,"
        "near_last_distance,thalweg_x,thalweg_y,thalweg_z,distance_to_next,warnings\r\n"
        // Water width 0.02 + 8 + 0.02, missing depth (1.25 - 5.5) / 8.04.
        "1,,-0.472,0.000,8.040,9.000,-0.529,1.250,5.500,2.500,5.000,1,0.000,4,0.000,1.00,0.00,"
        "3.00,0.00,negative offset -0.472 is set to zero\r\n"
        // No surveyed points and no wet width: empty offsets and nearest points.
        "2,,,,10.000,0.000,0.000,0.000,0.000,0.000,9.000,,,,,0.00,0.00,0.00,1.00,"
        "no surveyed points: the offset is the DEM area over the wet width alone; "
        "wet width 0 (2 DEM points): the run stops at this section with an invalid "
        "operation (0 / 0)\r\n"
        "3,,0.722,0.722,8.033,9.000,0.809,10.500,4.000,1.000,5.000,1,1.000,4,0.000,2.00,0.00,"
        "1.00,2.00,\"surveyed point 1, the one nearest to the DEM's first end, lies 1.000 m "
        "from it (tolerance 0.500 m)\"\r\n",
        csv);
}

}  // namespace
}  // namespace trelvane
