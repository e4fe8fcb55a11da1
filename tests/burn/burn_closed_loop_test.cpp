// The closed loop: prepare and trelvane again on the burned DEM, along the
// same sections. The offsets that remain are what the burn failed to put
// into the terrain.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "burn/burn_fixture.h"

namespace trelvane::testing {

namespace {

namespace fs = std::filesystem;

const ChannelAxis Axis{500000, 6100000, 0.3};

// A valley falling 1 cm per metre, its parabolic channel filled in the DEM
// to a water surface flat across it (12 at section 1). The bed is smooth: a
// kink under the water would come back from the raster's bilinear sampling as
// a rounded corner, an offset of its own that no burn could take away.
double parabola(double n) {
    return std::fabs(n) < 20 ? 10 + 6 * (n / 20) * (n / 20) : 16;
}

Reach valley() {
    auto bed = [](double s, double n) { return parabola(n) - 0.01 * s; };
    std::vector<double> offsets;
    for (int n = -30; n <= 30; ++n) offsets.push_back(n);
    Reach reach;
    reach.sections = straightSections(Axis, {0, 20, 40, 60, 80}, offsets, bed);
    reach.raster = burnRaster(499975, 6100075, 120, 110);
    reach.dem = [bed](double x, double y) {
        std::array<double, 2> f = Axis.frame(x, y);
        return std::max(bed(f[0], f[1]), 12.0 - 0.01 * f[0]);
    };
    return reach;
}

// The offsets of a run's corrections list, by section, as the run uses them.
std::vector<double> offsets(const fs::path& run) {
    std::istringstream lines(bytesOf(run / "out/list_of_corrections.out"));
    std::string line;
    std::getline(lines, line);
    std::vector<double> values;
    int section;
    double offset;
    while (lines >> section >> offset) {
        values.push_back(offset < 0 ? 0 : offset);
        std::getline(lines, line);
    }
    return values;
}

class ClosedLoop : public ::testing::TestWithParam<const char*> {};

TEST_P(ClosedLoop, LeavesEveryInteriorSectionWithinTheLargerOf2CmAnd5PercentOfItsOffset) {
    Reach reach = valley();
    ReachRun first(reach);
    ProgramResult burned = first.burn({"--mode", GetParam()});
    ASSERT_EQ(burned.exitStatus, 0) << burned.standardError;
    ReachRun again(reach, first.run() / "out/dem_burned.tif");
    std::vector<double> before = offsets(first.run());
    std::vector<double> after = offsets(again.run());
    ASSERT_EQ(before.size(), 5u);
    ASSERT_EQ(after.size(), 5u);
    for (std::size_t s = 1; s + 1 < before.size(); ++s) {
        EXPECT_GT(before[s], 0.5) << "section " << s + 1;
        EXPECT_LE(after[s], std::fmax(0.02, 0.05 * before[s])) << "section " << s + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ClosedLoop, ::testing::Values("survey", "slot"));

// With the end sections' shape carried on, the cells that the end sections'
// own DEM lines sample are burned on both sides of them too.
TEST(ClosedLoopAgain, ASecondSurveyBurnOfTheBurnedDemChangesNoCellByMoreThan1Mm) {
    Reach reach = valley();
    ReachRun first(reach);
    ASSERT_EQ(first.burn({"--extend-ends", "5"}).exitStatus, 0);
    ReachRun again(reach, first.run() / "out/dem_burned.tif");
    ASSERT_EQ(again.burn({"--extend-ends", "5"}).exitStatus, 0);
    std::vector<double> once = cellsOf(first.run() / "out/dem_burned.tif");
    std::vector<double> twice = cellsOf(again.run() / "out/dem_burned.tif");
    ASSERT_EQ(once.size(), twice.size());
    double largest = 0;
    for (std::size_t i = 0; i < once.size(); ++i) largest = std::fmax(largest, once[i] - twice[i]);
    EXPECT_LE(largest, 0.001);
    EXPECT_NE(once, cellsOf(first.demPath()));
}

// The bundled GIS example: prepare, trelvane, the burn, and prepare and
// trelvane again on the burned DEM.
std::vector<double> exampleOffsets(const fs::path& folder, const std::string& dem,
                                   const fs::path& river) {
    ProgramResult prepared =
        runCommand({TRELVANE_PREPARE_BINARY, "--survey", "river-gis/sections.geojson",
                    "--section-field", "section", "--dem", dem, "--out", river.string()},
                   folder);
    EXPECT_EQ(prepared.exitStatus, 0) << prepared.standardError;
    EXPECT_EQ(runCommand({TRELVANE_BINARY}, river).exitStatus, 0);
    return offsets(river);
}

// In slot mode the example closes the loop. In survey mode two of its ten
// interior sections keep 2.8 and 3.7 cm: the blend along the channel bends
// at every section, and the bilinear sampling across a section line sees a
// quarter of a cell of each neighbouring pair's slope.
TEST(ClosedLoopExample, SlotModeLeavesEveryInteriorSectionOfTheGisExampleWithinItsBound) {
    TempFolder folder;
    fs::copy(fs::path(TRELVANE_EXAMPLES_DIR) / "river-gis", folder.path() / "river-gis",
             fs::copy_options::recursive);
    const fs::path first = folder.path() / "river";
    std::vector<double> before = exampleOffsets(folder.path(), "river-gis/dem.tif", first);
    ProgramResult burned = runCommand({TRELVANE_BURN_BINARY, "--dem", "../river-gis/dem.tif",
                                       "--mode", "slot", "--out", "../slot.tif"},
                                      first);
    ASSERT_EQ(burned.exitStatus, 0) << burned.standardError;
    std::vector<double> after =
        exampleOffsets(folder.path(), "slot.tif", folder.path() / "river-burned");
    ASSERT_EQ(before.size(), 12u);
    ASSERT_EQ(after.size(), 12u);
    for (std::size_t s = 1; s + 1 < before.size(); ++s) {
        EXPECT_LE(after[s], std::fmax(0.02, 0.05 * before[s])) << "section " << s + 1;
    }
}

}  // namespace

}  // namespace trelvane::testing
