// trelvane-burn on channels whose bed is known at every cell: the burned
// raster against the analytic bed inside the reach, and the input outside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "burn/burn_fixture.h"

namespace trelvane::testing {

namespace {

// The values of one StraightChannel run: all but the name go into a StraightReach, which supplies
// both the input raster and the bed the result is judged by.
struct StraightCase {
    const char* name;
    double angle;      // of the axis, radians
    double widening;   // width factor per metre along
    double deepening;  // bed and water lowered per metre along
    double x0, y0;
};

// googletest calls this to print the parameter in a failure, so the report shows the case's name
// and not the struct's bytes.
void PrintTo(const StraightCase& c, std::ostream* os) {
    *os << c.name;
}

class StraightChannel : public ::testing::TestWithParam<StraightCase> {};

TEST_P(StraightChannel, BurnsTheAnalyticBedInsideAndKeepsEveryCellOutside) {
    const StraightCase& c = GetParam();
    StraightReach r{{c.x0, c.y0, c.angle}, c.widening, c.deepening};
    Reach reach = r.reach();
    ReachRun run(reach);
    ProgramResult burned = run.burn({});
    ASSERT_EQ(burned.exitStatus, 0) << burned.standardError;
    EXPECT_NE(burned.standardOutput.find("Pairs: 4 burned, 0 skipped"), std::string::npos)
        << burned.standardOutput;
    std::vector<double> before = cellsOf(run.demPath());
    std::vector<double> after = cellsOf(run.run() / "out/dem_burned.tif");
    // The loop below uses one index for both rasters, so a difference in size has to end the test
    // here.
    ASSERT_EQ(before.size(), after.size());
    std::size_t insideCells = 0, worst = 0;
    double worstError = 0;
    for (const CellCentre& cell : cellCentres(reach.raster)) {
        // Cells are stored row by row: with 100 columns, column 5 of row 2 is index 205.
        std::size_t i = static_cast<std::size_t>(cell.row * reach.raster.columns + cell.column);
        std::array<double, 2> f = r.axis.frame(cell.x, cell.y);
        // Checked ahead of the inside test, so it holds for the whole raster: a burn may lower a
        // cell but not raise it.
        ASSERT_LE(after[i], before[i]) << "cell " << cell.column << ", " << cell.row;
        if (!r.inside(f[0], f[1])) {
            // Comparing bytes allows no rounding at all; even 0.0 turned into -0.0 would fail.
            ASSERT_EQ(std::memcmp(&after[i], &before[i], sizeof(double)), 0)
                << "cell " << cell.column << ", " << cell.row << " outside the reach changed";
            continue;
        }
        ++insideCells;
        // Terrain already below the bed stays: a cell at 12.0 over a bed of 10.5 becomes 10.5, one
        // at 10.2 keeps 10.2.
        double expected = std::min(before[i], r.bed(f[0], f[1]));
        double error = std::fabs(after[i] - expected);
        if (error > worstError) {
            worstError = error;
            worst = i;
        }
    }
    // Without this, a reach that matched no cells would leave worstError at 0 and pass.
    EXPECT_GT(insideCells, 4000u);
    EXPECT_LE(worstError, 1e-3) << "at cell "
                                << worst % static_cast<std::size_t>(reach.raster.columns) << ", "
                                << worst / static_cast<std::size_t>(reach.raster.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Reaches, StraightChannel,
    ::testing::Values(StraightCase{"AlongTheGrid", 0, 0, 0, 500000, 6100000},
                      StraightCase{"TurnedBy30Degrees", M_PI / 6, 0, 0, 500000, 6100000},
                      StraightCase{"WideningAndDeepening", 0, 0.005, 0.01, 500000, 6100000},
                      StraightCase{"TurnedWideningAndDeepening", M_PI / 6, 0.005, 0.01, 500000,
                                   6100000}),
    [](const ::testing::TestParamInfo<StraightCase>& test) {
        return std::string(test.param.name);
    });

// Only the origin differs between the two burns. Doubles near 5400000 are about 1e-9 apart, near
// 100 about 1e-14, so arithmetic on absolute coordinates could round differently in each.
TEST(StraightChannelPlace, UtmSizedCoordinatesGiveTheRasterOfTheReachNearZero) {
    std::vector<double> rasters[2];
    int k = 0;
    for (auto [x0, y0] : {std::pair{1500000.0, 5400000.0}, std::pair{100.0, 100.0}}) {
        StraightReach r{{x0, y0, M_PI / 6}, 0.005, 0.01};
        ReachRun run(r.reach());
        ProgramResult burned = run.burn({});
        ASSERT_EQ(burned.exitStatus, 0) << burned.standardError;
        rasters[k++] = cellsOf(run.run() / "out/dem_burned.tif");
    }
    ASSERT_EQ(rasters[0].size(), rasters[1].size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < rasters[0].size(); ++i) {
        // memcmp may return any nonzero value, negative ones included, so each difference is
        // turned into 1 before it is added.
        differing += std::memcmp(&rasters[0][i], &rasters[1][i], sizeof(double)) != 0 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace

}  // namespace trelvane::testing
