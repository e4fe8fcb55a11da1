// trelvane-burn's guards and its ways with what a survey and a DEM may hold:
// crossing sections, a section drawn the other way round, nodata holes,
// several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "burn/burn_fixture.h"

namespace trelvane::testing {

namespace {

// At angle 0 with its origin here, s is x - 500000 and n is y - 6100000. Without widening or fall,
// the bed is 10 out to 8 m from the axis and the DEM's water is 12 throughout.
const StraightReach Straight{{500000, 6100000, 0}, 0, 0};

// Both differences from the top edge and the cell height are negative, so the row comes out
// positive. With the left edge at 499990, the top at 6100045 and 100 columns, (500022.3,
// 6100000.2) falls in column 32, row 44, index 4432. The point must lie within the raster, as no
// range is checked.
std::size_t cellIndex(const TestRaster& raster, double x, double y) {
    const std::array<double, 6>& g = raster.geoTransform;
    int column = static_cast<int>(std::floor((x - g[0]) / g[1]));
    int row = static_cast<int>(std::floor((y - g[3]) / g[5]));
    return static_cast<std::size_t>(row * raster.columns + column);
}

TEST(BurnGuards, CrossingSectionsAreReportedAndTheirPairIsNotBurned) {
    Reach reach = Straight.reach();
    // Section 3 from (s 40, n -30) to (s 10, n 30): it crosses section 2 at n 10.
    gis::SurveySection& third = reach.sections[2];
    // Only the plan positions move; each vertex keeps its level. At n 10, f is 40 / 60, so s is 40
    // - 30 * 2 / 3 = 20, the chainage of section 2. That gives the crossing point expected in the
    // warning.
    for (std::size_t i = 0; i < third.points.size(); ++i) {
        double f = static_cast<double>(i) / static_cast<double>(third.points.size() - 1);
        std::array<double, 2> p = Straight.axis.plan(40 - 30 * f, -30 + 60 * f);
        third.points[i].x = p[0];
        third.points[i].y = p[1];
    }
    ReachRun run(reach);
    ProgramResult burned = run.burn({});
    ASSERT_EQ(burned.exitStatus, 0) << burned.standardError;
    EXPECT_NE(burned.standardOutput.find("warning: sections 2 and 3 cross at x 500020.000, y "
                                         "6100010.000: the pair is not burned"),
              std::string::npos)
        << burned.standardOutput;
    // Five sections make four pairs, and only the pair 2 and 3 crosses: the moved section stays
    // between s 10 and s 40, clear of sections 1 and 4.
    EXPECT_NE(burned.standardOutput.find("Pairs: 3 burned, 1 skipped"), std::string::npos);
    std::vector<double> before = cellsOf(run.demPath());
    std::vector<double> after = cellsOf(run.run() / "out/dem_burned.tif");
    // (s 22, n 0) lies between sections 2 and 3 only; (s 10, n 0) between 1 and 2.
    std::array<double, 2> between = Straight.axis.plan(22.3, 0.2);
    // At n 0.2 the moved section stands at s 24.9, so s 22.3 is beyond section 2 and short of
    // section 3. The odd decimals keep the point off the cell edges, where rounding could pick a
    // neighbour.
    std::size_t alone = cellIndex(reach.raster, between[0], between[1]);
    // Exact equality, since a cell of a skipped pair must keep its DEM value.
    EXPECT_EQ(after[alone], before[alone]);
    std::array<double, 2> burnedPlace = Straight.axis.plan(10.3, 0.2);
    std::size_t lowered = cellIndex(reach.raster, burnedPlace[0], burnedPlace[1]);
    // The DEM held water at 12 here, so reaching the bed at 10 shows that the neighbouring pair
    // was still burned.
    EXPECT_NEAR(after[lowered], 10, 1e-3);
}

TEST(BurnGuards, ASectionDrawnTheOtherWayRoundGivesTheSameRaster) {
    Reach reach = Straight.reach();
    ReachRun forward(reach);
    // The forward run has already written its files, so reversing the points now affects only the
    // backward run. Section 3 belongs to two pairs, which is why two messages are expected below.
    std::reverse(reach.sections[2].points.begin(), reach.sections[2].points.end());
    ReachRun backward(reach);
    ProgramResult a = forward.burn({});
    ProgramResult b = backward.burn({});
    ASSERT_EQ(a.exitStatus, 0) << a.standardError;
    ASSERT_EQ(b.exitStatus, 0) << b.standardError;
    for (const char* pair : {"sections 2 and 3", "sections 3 and 4"}) {
        EXPECT_NE(b.standardOutput.find(std::string(pair) +
                                        " are drawn in opposite directions: matched by their ends"),
                  std::string::npos)
            << b.standardOutput;
    }
    EXPECT_EQ(a.standardOutput.find("opposite"), std::string::npos);
    std::vector<double> cellsA = cellsOf(forward.run() / "out/dem_burned.tif");
    std::vector<double> cellsB = cellsOf(backward.run() / "out/dem_burned.tif");
    ASSERT_EQ(cellsA.size(), cellsB.size());
    // Compares the cells bit for bit, so even a difference in the last digit from matching the
    // ends fails.
    EXPECT_EQ(std::memcmp(cellsA.data(), cellsB.data(), cellsA.size() * sizeof(double)), 0);
    // Without this check, two runs that both left the DEM untouched would pass as equal.
    EXPECT_NE(cellsA, cellsOf(forward.demPath()));
}

struct NodataCase {
    const char* name;
    std::vector<std::string> arguments;
    bool filled;
};

// gtest finds this by its name and argument type and uses it to show the parameter in its
// messages.
void PrintTo(const NodataCase& c, std::ostream* os) {
    *os << c.name;
}

class NodataHoles : public ::testing::TestWithParam<NodataCase> {};

TEST_P(NodataHoles, StayNodataUnlessFillingIsAsked) {
    constexpr double NoData = -9999;
    Reach reach = Straight.reach();
    reach.raster.noData = NoData;
    // Copied before reach.dem is replaced, so that the new function calls the original one and not
    // itself.
    std::function<double(double, double)> dem = reach.dem;
    // A hole in the water between sections 2 and 3, away from their lines.
    auto inHole = [](std::array<double, 2> f) {
        // Cell centres lie on half metres, so 8 columns by 10 rows, 80 cells, fall in the hole.
        // All of them are over the flat bed at 10.
        return f[0] > 26 && f[0] < 34 && std::fabs(f[1]) < 5;
    };
    reach.dem = [dem, inHole](double x, double y) {
        return inHole(Straight.axis.frame(x, y)) ? NoData : dem(x, y);
    };
    ReachRun run(reach);
    ProgramResult burned = run.burn(GetParam().arguments);
    ASSERT_EQ(burned.exitStatus, 0) << burned.standardError;
    std::vector<double> after = cellsOf(run.run() / "out/dem_burned.tif");
    std::size_t holeCells = 0;
    for (const CellCentre& cell : cellCentres(reach.raster)) {
        std::array<double, 2> f = Straight.axis.frame(cell.x, cell.y);
        std::size_t i = static_cast<std::size_t>(cell.row * reach.raster.columns + cell.column);
        if (inHole(f)) {
            ++holeCells;
            if (GetParam().filled) {
                // The DEM has no level here, so the filled value must come from the sections.
                EXPECT_NEAR(after[i], Straight.bed(f[0], f[1]), 1e-3);
            } else {
                EXPECT_EQ(after[i], NoData);
            }
        } else {
            // The hole must not spread: cells around it, burned or not, keep a real level.
            EXPECT_NE(after[i], NoData);
            EXPECT_FALSE(std::isnan(after[i]));
        }
    }
    EXPECT_GT(holeCells, 50u);
    std::string filled = "nodata cells filled: " + std::to_string(holeCells);
    // One check for both cases: the count must be in the summary when filling is asked and absent
    // when it isn't.
    EXPECT_EQ(burned.standardOutput.find(filled) != std::string::npos, GetParam().filled)
        << burned.standardOutput;
}

INSTANTIATE_TEST_SUITE_P(Cases, NodataHoles,
                         ::testing::Values(NodataCase{"Kept", {}, false},
                                           NodataCase{"Filled", {"--fill-nodata"}, true}),
                         [](const ::testing::TestParamInfo<NodataCase>& test) {
                             // This becomes part of the test's name, so a case name may hold only
                             // letters, digits and underscores.
                             return std::string(test.param.name);
                         });

// The summary without its time.
std::string untimed(const std::string& summary) {
    std::string kept;
    std::istringstream lines(summary);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 can match only at the start of the line, so "Time:" further along
        // doesn't drop it.
        if (line.rfind("Time:", 0) != 0) kept += line + "\n";
    }
    return kept;
}

TEST(BurnThreads, OneThreadAndSeveralWriteTheSameBytes) {
    // The turned, widening and falling channel gives cells uneven values, so a result that depends
    // on the split between threads is more likely to show than on a flat, axis-aligned bed.
    ReachRun run(StraightReach{{500000, 6100000, 0.4}, 0.005, 0.01}.reach());
    // First index: the thread setting; second: the rasters, the sections table and the summary.
    std::string bytes[2][3];
    int k = 0;
    for (const char* threads : {"TRELVANE_THREADS=1", "TRELVANE_THREADS=8"}) {
        ProgramResult burned = run.burn({"--mode", "slot", "--depth", "depth.tif"}, {threads});
        ASSERT_EQ(burned.exitStatus, 0) << burned.standardError;
        // Both burns write to the same paths, so the files must be read before the next turn
        // replaces them. The relative depth.tif lands in the run folder, where burn() starts the
        // program.
        bytes[k][0] = bytesOf(run.run() / "out/dem_burned.tif") + bytesOf(run.run() / "depth.tif");
        bytes[k][1] = bytesOf(run.run() / "out/conditioned_sections.csv");
        // With its self-check's offsets after the burn and of the survey.
        bytes[k][2] = untimed(burned.standardOutput);
        ++k;
    }
    // EXPECT_TRUE on the comparison keeps a failure from printing whole binary rasters, as
    // EXPECT_EQ would.
    EXPECT_TRUE(bytes[0][0] == bytes[1][0]) << "the rasters differ";
    EXPECT_EQ(bytes[0][1], bytes[1][1]);
    EXPECT_EQ(bytes[0][2], bytes[1][2]);
}

}  // namespace

}  // namespace trelvane::testing
