// The closed loop: prepare and trelvane again on the burned DEM, along the
// same sections. The offsets that remain are what the burn failed to put
// into the terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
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

// The records of a point file.
struct PointLine {
    std::string text;  // as read, without its line end
    int section;
    double x, y, z;
};

std::vector<PointLine> pointLines(const fs::path& file) {
    std::istringstream lines(bytesOf(file));
    std::vector<PointLine> points;
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        PointLine p{line, 0, 0, 0, 0};
        double station;
        if (std::istringstream(line) >> p.section >> p.x >> p.y >> station >> p.z) {
            points.push_back(p);
        }
    }
    return points;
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

// A flat-bedded trapezoid whose fall steepens from 0.5 cm to 5 cm per
// metre at section 3, on an axis across the grid. The pairs on either side
// of that section slope differently, and the cells that bilinear sampling of
// its line reads lie on both sides of it: its bed must still come back.
TEST(ClosedLoopSectionLine, ABedWhoseFallChangesAtASectionComesBackOnItsLine) {
    auto drop = [](double s) { return s <= 40 ? 0.005 * s : 0.2 + 0.05 * (s - 40); };
    auto bed = [drop](double s, double n) { return trapezoid(n) - drop(s); };
    Reach reach;
    reach.sections = straightSections(Axis, {0, 20, 40, 60, 80},
                                      {-30, -20, -14, -8, -4, 0, 4, 8, 14, 20, 30}, bed);
    reach.raster = burnRaster(499975, 6100075, 120, 110);
    reach.dem = [bed, drop](double x, double y) {
        std::array<double, 2> f = Axis.frame(x, y);
        return std::max(bed(f[0], f[1]), 12.0 - drop(f[0]));
    };
    ReachRun first(reach);
    ASSERT_EQ(first.burn({}).exitStatus, 0);
    ReachRun again(reach, first.run() / "out/dem_burned.tif");
    std::size_t onTheBed = 0;
    for (const PointLine& p : pointLines(again.run() / "dem.txt")) {
        std::array<double, 2> f = Axis.frame(p.x, p.y);
        // The flat bed, two cells and more from the toes of the banks.
        if (p.section != 3 || std::fabs(f[1]) > 6) continue;
        ++onTheBed;
        EXPECT_NEAR(p.z, bed(f[0], f[1]), 0.001) << "at x " << p.x << ", y " << p.y;
    }
    EXPECT_GT(onTheBed, 10u);
}

// How much a second burn lowered the cells of the first one, at most.
double largestLowering(const fs::path& once, const fs::path& twice) {
    std::vector<double> first = cellsOf(once);
    std::vector<double> second = cellsOf(twice);
    EXPECT_EQ(first.size(), second.size());
    double largest = 0;
    for (std::size_t i = 0; i < first.size() && i < second.size(); ++i) {
        largest = std::fmax(largest, first[i] - second[i]);
    }
    return largest;
}

// A burned DEM no longer shows the water surface, so the burn keeps the
// water surfaces it used in the raster and a second burn takes them from
// there: the same frames, nothing more to lower. The record is kept whether
// the burned raster is a copy of a tiled DEM or a new file made from a
// striped one; carrying the end sections on burns the cells on both sides of
// them too.
struct SecondBurnCase {
    const char* name;
    int tileSide;
    std::vector<std::string> arguments;
};

class ClosedLoopAgain : public ::testing::TestWithParam<SecondBurnCase> {};

TEST_P(ClosedLoopAgain, ASecondSurveyBurnOfTheBurnedDemChangesNoCellByMoreThan1Mm) {
    Reach reach = valley();
    reach.raster.tileSide = GetParam().tileSide;
    ReachRun first(reach);
    ASSERT_EQ(first.burn(GetParam().arguments).exitStatus, 0);
    ReachRun again(reach, first.run() / "out/dem_burned.tif");
    ProgramResult second = again.burn(GetParam().arguments);
    ASSERT_EQ(second.exitStatus, 0) << second.standardError;
    EXPECT_NE(
        second.standardOutput.find(
            "Water surfaces of 5 of 5 sections from the record of the burn that wrote the DEM"),
        std::string::npos)
        << second.standardOutput;
    EXPECT_LE(
        largestLowering(first.run() / "out/dem_burned.tif", again.run() / "out/dem_burned.tif"),
        0.001);
    EXPECT_NE(cellsOf(first.run() / "out/dem_burned.tif"), cellsOf(first.demPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Rasters, ClosedLoopAgain,
    ::testing::Values(SecondBurnCase{"TiledEndsCarriedOn", 32, {"--extend-ends", "5"}},
                      SecondBurnCase{"Tiled", 32, {}}, SecondBurnCase{"Striped", 0, {}}),
    [](const ::testing::TestParamInfo<SecondBurnCase>& testCase) { return testCase.param.name; });

// The bundled GIS example: prepare, trelvane, the burn, and prepare and
// trelvane again on the burned DEM.
void copyExample(const TempFolder& folder) {
    fs::copy(fs::path(TRELVANE_EXAMPLES_DIR) / "river-gis", folder.path() / "river-gis",
             fs::copy_options::recursive);
}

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

// The level of a section's surveyed line at the point of it nearest to (x, y).
double surveyedLevelNear(const std::vector<PointLine>& surveyed, int section, double x, double y) {
    double best = 1e300, level = 0;
    for (std::size_t i = 0; i + 1 < surveyed.size(); ++i) {
        const PointLine& a = surveyed[i];
        const PointLine& b = surveyed[i + 1];
        if (a.section != section || b.section != section) continue;
        double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        double t =
            length2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
        double d = std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
        if (d < best) {
            best = d;
            level = a.z + t * (b.z - a.z);
        }
    }
    return level;
}

// What the run itself makes of a burn that is right at every DEM point: the
// offsets of the run's folder again, each DEM level replaced by the lower of
// it and the surveyed level there, written as the point files write levels.
// The run counts the last surveyed step as dry when the DEM's higher end is
// its last point, so a section whose last surveyed segment is long and high
// keeps an offset that no burn faithful to the survey removes.
std::vector<double> offsetsOfTheSurveyedLevels(const fs::path& run, const fs::path& scratch) {
    fs::create_directories(scratch / "out");
    for (const char* name : {"Trelvane.txt", "surveyed.txt"})
        fs::copy_file(run / name, scratch / name);
    std::vector<PointLine> surveyed = pointLines(run / "surveyed.txt");
    std::string dem = "CS X Y Station Z\r\n";
    for (const PointLine& p : pointLines(run / "dem.txt")) {
        double level = std::min(p.z, surveyedLevelNear(surveyed, p.section, p.x, p.y));
        char z[32];
        std::snprintf(z, sizeof z, "%9.3f", level);
        dem += p.text.substr(0, p.text.size() - 9) + z + "\r\n";
    }
    std::ofstream(scratch / "dem.txt", std::ios::binary) << dem;
    EXPECT_EQ(runCommand({TRELVANE_BINARY}, scratch).exitStatus, 0);
    return offsets(scratch);
}

// The "offset of survey" column of the burn summary's self-check, by
// section.
std::vector<double> summaryOffsetsOfSurvey(const std::string& summary) {
    std::istringstream lines(summary);
    std::string line;
    while (std::getline(lines, line) && line.find("offset of survey") == std::string::npos) {
    }
    std::vector<double> offsets;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int section;
        std::string before, after, rms, ofSurvey;
        if (!(fields >> section >> before >> after >> rms >> ofSurvey)) break;
        offsets.push_back(ofSurvey == "none" ? 0.0 : std::stod(ofSurvey));
    }
    return offsets;
}

struct ExampleCase {
    const char* mode;
    // Judge what the burn leaves beyond what the run makes of the surveyed
    // levels themselves. The slot puts the run's own missing area into the
    // terrain, so it needs no such allowance.
    bool beyondTheSurveyedLevels;
};

void PrintTo(const ExampleCase& c, std::ostream* os) {
    *os << c.mode;
}

class ClosedLoopExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ClosedLoopExample, LeavesEveryInteriorSectionOfTheGisExampleWithinItsBound) {
    const ExampleCase& c = GetParam();
    TempFolder folder;
    copyExample(folder);
    const fs::path first = folder.path() / "river";
    std::vector<double> before = exampleOffsets(folder.path(), "river-gis/dem.tif", first);
    ProgramResult burned = runCommand({TRELVANE_BURN_BINARY, "--dem", "../river-gis/dem.tif",
                                       "--mode", c.mode, "--out", "../burned.tif"},
                                      first);
    ASSERT_EQ(burned.exitStatus, 0) << burned.standardError;
    std::vector<double> after =
        exampleOffsets(folder.path(), "burned.tif", folder.path() / "river-burned");
    std::vector<double> floor(before.size(), 0.0);
    if (c.beyondTheSurveyedLevels) {
        floor = offsetsOfTheSurveyedLevels(first, folder.path() / "surveyed-levels");
    }
    ASSERT_EQ(before.size(), 12u);
    ASSERT_EQ(after.size(), 12u);
    ASSERT_EQ(floor.size(), 12u);
    for (std::size_t s = 1; s + 1 < before.size(); ++s) {
        EXPECT_LE(after[s] - floor[s], std::fmax(0.02, 0.05 * before[s])) << "section " << s + 1;
    }
    if (c.beyondTheSurveyedLevels) {
        // The burn's own summary gives the same offset of the survey itself
        // as the run gives for a DEM of the surveyed levels.
        std::vector<double> ofSurvey = summaryOffsetsOfSurvey(burned.standardOutput);
        ASSERT_EQ(ofSurvey.size(), 12u) << burned.standardOutput;
        for (std::size_t s = 0; s < ofSurvey.size(); ++s) {
            EXPECT_NEAR(ofSurvey[s], floor[s], 0.0015) << "section " << s + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ClosedLoopExample,
                         ::testing::Values(ExampleCase{"survey", true}, ExampleCase{"slot", false}),
                         [](const ::testing::TestParamInfo<ExampleCase>& test) {
                             return std::string(test.param.mode);
                         });

// A burned DEM no longer shows the water surface along a section: its lowest
// level is the surveyed thalweg, so water edges read from it move, and with
// them the cross coordinate that matches the two surveyed lines of a pair.
// On the example, with the water edges that the DEM gives and with water
// edges at the sections' ends, which no DEM can move: a second burn finds
// the first one's frames, and changes nothing, end pairs included.
class ExampleBurnedAgain : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ExampleBurnedAgain, ChangesNoCell) {
    TempFolder folder;
    copyExample(folder);
    auto burn = [&](const std::string& dem, const std::string& out, const fs::path& run) {
        std::vector<std::string> command{TRELVANE_BURN_BINARY, "--dem", dem, "--out", out};
        command.insert(command.end(), GetParam().begin(), GetParam().end());
        return runCommand(command, run);
    };
    exampleOffsets(folder.path(), "river-gis/dem.tif", folder.path() / "river");
    ASSERT_EQ(burn("../river-gis/dem.tif", "../once.tif", folder.path() / "river").exitStatus, 0);
    exampleOffsets(folder.path(), "once.tif", folder.path() / "river-burned");
    ProgramResult second = burn("../once.tif", "../twice.tif", folder.path() / "river-burned");
    ASSERT_EQ(second.exitStatus, 0) << second.standardError;
    EXPECT_NE(second.standardOutput.find("Water surfaces of 12 of 12 sections"), std::string::npos)
        << second.standardOutput;
    EXPECT_EQ(largestLowering(folder.path() / "once.tif", folder.path() / "twice.tif"), 0.0);
    EXPECT_NE(cellsOf(folder.path() / "once.tif"), cellsOf(folder.path() / "river-gis/dem.tif"));
}

INSTANTIATE_TEST_SUITE_P(WaterEdges, ExampleBurnedAgain,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"--water-tolerance", "100"}));

}  // namespace

}  // namespace trelvane::testing
