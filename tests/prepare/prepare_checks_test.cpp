// What trelvane-prepare sees before the run, run for real on a survey and a
// DEM of the valley reach: each check with its message, the section it names
// and its status; reversed cut lines, ids with gaps, thinning and a folder
// that holds an earlier run.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "prepare/prepare_fixture.h"

namespace trelvane::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using Sections = std::vector<gis::SurveySection>;

// A section across the valley at y, from x0 to x1 (either way) every metre.
gis::SurveySection across(const std::string& id, double y, double x0 = 500010, double x1 = 500090) {
    gis::SurveySection section{id, {}};
    // The sign of step lets one loop condition serve both directions and takes in both ends:
    // 500010 to 500090 gives 81 points, and so does 500090 to 500010. With x0 equal to x1 the
    // section is a single point.
    double step = x1 > x0 ? 1 : -1;
    for (double x = x0; step * (x1 - x) >= 0; x += step)
        section.points.push_back({x, y, valleyGround(x)});
    return section;
}

// Cut lines of two points each, 1 m north of their sections.
void writeCutLines(const TempFolder& folder, const Sections& sections) {
    // Each cut line carries its section's id and keeps the order of the end points, so a section
    // passed in reversed gives a cut line that runs against the survey. Each section needs at
    // least one point.
    Sections cuts;
    for (const gis::SurveySection& s : sections) {
        const gis::SurveyPoint& a = s.points.front();
        const gis::SurveyPoint& b = s.points.back();
        cuts.push_back({s.sourceId, {{a.x, a.y + 1, 0}, {b.x, b.y + 1, 0}}});
    }
    writeLinesGeoJson((folder.path() / "cuts.geojson").string(), cuts, ReachEpsg);
}

gis::SurveySection reversed(gis::SurveySection section) {
    std::reverse(section.points.begin(), section.points.end());
    return section;
}

// Replaces the valley DEM by one with a nodata strip along the whole valley. The condition is on
// cell centres, so it takes the ten columns from 500030.5 to 500039.5. Samples at whole metres
// draw on the cells to both sides, so the 11 from 500030 to 500040 are lost, and the gap between
// the neighbours 500029 and 500041 is 12 m, as the nodata case expects.
void writeNoDataDem(const TempFolder& folder) {
    TestRaster raster = valleyRaster();
    raster.noData = -9999;
    writeRasterAtCentres((folder.path() / "dem.tif").string(), raster, [](double x, double) {
        return x > 500030 && x < 500040 ? -9999 : std::max(valleyGround(x), WaterLevel);
    });
}

struct Case {
    std::string name;
    Sections survey;
    // Runs after the default dem.tif is written and before the folder is recorded, so it may
    // replace the DEM as well as add files; nullptr leaves the folder as it is.
    std::function<void(const TempFolder&)> make;  // beside xs.geojson and dem.tif
    Args extra;
    int exitStatus;
    std::string message;  // in the summary (status 0) or on standard error (status 1)
    int indexRow;         // the section whose section_index.csv row holds the message; 0: none
    // Without it, a successful case with indexRow 0 must print no "Warnings:" at all.
    bool otherWarnings = false;  // of sections that the case is not about
};

// The first section listed is number 1, except in the last case, where the integer ids decide. The
// levels follow from valleyGround: a survey that starts at 500040, 10 m off the middle, begins at
// 10 + 0.2 x 10 = 12 m, under the water at 13 m. From 500040 to 500060 the DEM profile is all
// water, so no sample lies below its ends. In the jump case the spacings are 2, 2, 2 and 42 m, and
// 42 / 2 gives the 21.0 times.
const Case Cases[] = {
    {"a cut line drawn against the survey",
     {across("XS-B", 6100040), across("XS-A", 6100020)},
     [](const TempFolder& f) {
         writeCutLines(f, {reversed(across("XS-B", 6100040)), across("XS-A", 6100020)});
     },
     {"--section-field", "name", "--cut-lines", "cuts.geojson"},
     0,
     "Changes: 1\n  section 1 (id XS-B): its cut line ran against the survey and is reversed\n",
     0},
    {"consecutive sections drawn in opposite directions",
     {across("XS-B", 6100040), across("XS-A", 6100020, 500090, 500010)},
     nullptr,
     {},
     0,
     "section 2 (id XS-A): drawn across the channel the other way from section 1 (id XS-B): "
     "their first points lie on opposite banks, which moves the offsets",
     2},
    {"a survey that only crosses the water",
     {across("XS-B", 6100040), across("XS-W", 6100020, 500040, 500060)},
     nullptr,
     {},
     1,
     "trelvane-prepare: dem.tif: section 2 (id XS-W): its DEM profile has no wet part: no sample "
     "lies below its higher end at 13.000 m, so its wet width would be 0 and the run would stop "
     "at this section. Its DEM line (the surveyed line) does not reach the banks: make it longer "
     "(--cut-lines), or lengthen it with --extend, for this section alone with --extend-table\n",
     0},
    {"the same, its line lengthened by --extend-table",
     {across("XS-B", 6100040), across("XS-W", 6100020, 500040, 500060)},
     [](const TempFolder& f) { f.write("extend.csv", "section,extend\r\nXS-W,20\r\n"); },
     {"--extend-table", "extend.csv"},
     0,
     "DEM profiles: 2 sections, 142 points\n",  // 81, and 61 along 20 + 2 x 20 m
     0,
     true},  // the survey of section 2 ends under water at both ends
    {"a survey that ends under the DEM's water",
     {across("XS-B", 6100040), across("XS-A", 6100020, 500040, 500090)},
     nullptr,
     {},
     0,
     "section 2 (id XS-A): its first surveyed point lies at 12.000 m, below the DEM's water "
     "surface at 13.000 m: the survey does not reach the bank at that end",
     2},
    {"a jump far beyond the usual spacing",
     {across("A", 6100002), across("B", 6100004), across("C", 6100006), across("D", 6100008),
      across("E", 6100050)},
     nullptr,
     {},
     0,
     "section 5 (id E): its lowest point lies 42.000 m from that of section 4 (id D), 21.0 times "
     "the reach's usual spacing of 2.000 m: are the sections in river order?",
     5},
    {"samples on nodata cells left out",
     {across("XS-B", 6100040), across("XS-A", 6100020)},
     writeNoDataDem,
     {"--skip-nodata"},
     0,
     "section 2 (id XS-A): 11 DEM samples on nodata cells are left out; the longest gap, "
     "12.000 m, is bridged by a straight line",
     2},
    {"integer ids with gaps, counted the other way",
     {across("30", 6100010), across("20", 6100030), across("10", 6100050)},
     nullptr,
     {"--section-field", "name"},
     0,
     "Numbering: in the order of the integer section ids, the smallest first: section 1 is id "
     "10, section 3 is id 30\n",
     0},
};

// The row of section_index.csv for the section number, "" when there is none.
std::string indexRow(const std::string& index, int number) {
    // The line break before the number and the comma after it tie the match to the start of a row,
    // so that 1 does not find row 11.
    std::size_t at = index.find("\r\n" + std::to_string(number) + ",");
    if (at == std::string::npos) return "";
    // at + 2 steps over the line break. For a last row with no break after it, find gives npos and
    // substr stops at the end of the text.
    return index.substr(at + 2, index.find("\r\n", at + 2) - at - 2);
}

TEST(PrepareChecks, EachSaysWhatItSawNamingTheSection) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeLinesGeoJson((folder.path() / "xs.geojson").string(), c.survey, ReachEpsg);
        writeValleyDem((folder.path() / "dem.tif").string());
        if (c.make) c.make(folder);
        // Taken after make, so that the comparison for refused runs covers the case's own files
        // too.
        std::vector<std::string> before = folderSnapshot(folder.path());
        Args arguments = {"--survey", "xs.geojson", "--dem", "dem.tif", "--out", "river"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        ProgramResult result = runPrepareProgram(arguments, folder.path());
        EXPECT_EQ(c.exitStatus, result.exitStatus) << result.standardError;
        const std::string& said = c.exitStatus == 0 ? result.standardOutput : result.standardError;
        EXPECT_NE(std::string::npos, said.find(c.message)) << said;
        if (c.exitStatus != 0) {
            // A refused run must leave nothing behind, not even the river folder.
            EXPECT_EQ(before, folderSnapshot(folder.path()));
            continue;
        }
        std::string index = folder.read("river/section_index.csv");
        if (c.indexRow != 0) {
            // The row names its section by number, so only the text after the first ": " is looked
            // for there: "section 2 (id XS-A): drawn across ..." becomes "drawn across ...".
            std::string warning = c.message.substr(c.message.find(": ") + 2);
            EXPECT_NE(std::string::npos, indexRow(index, c.indexRow).find(warning)) << index;
            EXPECT_NE(std::string::npos, result.standardError.find("with warnings, listed in the "
                                                                   "summary and in "
                                                                   "section_index.csv"));
        } else if (!c.otherWarnings) {
            EXPECT_EQ(std::string::npos, result.standardOutput.find("Warnings:"))
                << result.standardOutput;
        }
    }
}

// Integer ids are numbered from the smallest up and not in the order of the file: ids 1, 16, 21
// and 30 become sections 1 to 4, and the index still shows the ids as they were.
TEST(PrepareChecks, IdsWithGapsKeepTheirIdsInTheIndex) {
    TempFolder folder;
    writeLinesGeoJson(
        (folder.path() / "xs.geojson").string(),
        {across("30", 6100010), across("21", 6100030), across("16", 6100050), across("1", 6100055)},
        ReachEpsg);
    writeValleyDem((folder.path() / "dem.tif").string());
    ASSERT_EQ(0, runPrepareProgram({"--survey", "xs.geojson", "--dem", "dem.tif", "--section-field",
                                    "name", "--out", "river"},
                                   folder.path())
                     .exitStatus);
    std::string index = folder.read("river/section_index.csv");
    for (auto [number, id] : {std::pair{1, "1"}, {2, "16"}, {3, "21"}, {4, "30"}}) {
        // Position 0 means that the row begins with this text, such as "2,16,81,": number, id and
        // the 81 points of an 80 m line with a vertex every metre.
        EXPECT_EQ(0u, indexRow(index, number).find(std::to_string(number) + "," + id + ",81,"))
            << index;
    }
    // Section 1 (id 1) is the last one of the point files, which list the
    // highest number first.
    auto surveyed = pointRecords(folder.read("river/surveyed.txt"));
    // A record holds number, x, y, station and level. Section 4 is id 30, at y 6100010; both ends
    // of a section lie on the floodplain at 16 m.
    EXPECT_EQ((std::vector<double>{4, 500010, 6100010, 0, 16}), surveyed.front());
    EXPECT_EQ((std::vector<double>{1, 500090, 6100055, 80, 16}), surveyed.back());
}

// The two sections are surveyed in opposite directions, so each cut line has to be judged against
// its own section. The same survey is prepared with both cut lines drawn its way and then with
// both against it.
TEST(PrepareChecks, ReversedCutLinesGiveTheFilesOfCutLinesDrawnTheSurveysWay) {
    Sections survey = {across("XS-B", 6100040), across("XS-A", 6100020, 500090, 500010)};
    std::map<std::string, std::vector<std::string>> made;
    for (bool reverse : {false, true}) {
        TempFolder folder;
        writeLinesGeoJson((folder.path() / "xs.geojson").string(), survey, ReachEpsg);
        writeValleyDem((folder.path() / "dem.tif").string());
        writeCutLines(folder,
                      reverse ? Sections{reversed(survey[0]), reversed(survey[1])} : survey);
        ProgramResult result =
            runPrepareProgram({"--survey", "xs.geojson", "--dem", "dem.tif", "--section-field",
                               "name", "--cut-lines", "cuts.geojson", "--out", "river"},
                              folder.path());
        ASSERT_EQ(0, result.exitStatus) << result.standardError;
        // Comparing two truth values checks both rounds: the line must be there for the reversed
        // cut lines and must be missing for the others.
        EXPECT_EQ(reverse, result.standardOutput.find("Changes: 2\n") != std::string::npos)
            << result.standardOutput;
        // Only river is recorded, as cuts.geojson beside it differs between the rounds. The names
        // are relative to river, so the two temporary folders do not show in them.
        made[reverse ? "reversed" : "drawn the survey's way"] =
            folderSnapshot(folder.path() / "river");
    }
    EXPECT_EQ(made["drawn the survey's way"], made["reversed"]);
}

// Rebuilds the level at every surveyed point from the points that were kept, so the written file
// is measured and not the program's own account of it.
TEST(PrepareChecks, ThinningKeepsEveryRemovedPointWithinTheTolerance) {
    // 901 points along the section, 0.1 m apart: the valley's ground with a
    // ripple of a few millimetres, and a sharp step that must stay.
    gis::SurveySection dense{"XS-D", {}};
    for (int i = 0; i <= 900; ++i) {
        double x = 500005 + 0.1 * i;
        double ripple = 0.004 * std::sin(i * 0.7);
        double step = x > 500060 && x < 500061 ? -0.5 : 0;
        dense.points.push_back({x, 6100030, valleyGround(x) + ripple + step});
    }
    for (double tolerance : {0.01, 0.005}) {
        SCOPED_TRACE(tolerance);
        TempFolder folder;
        writeLinesGeoJson((folder.path() / "xs.geojson").string(), {dense}, ReachEpsg);
        writeValleyDem((folder.path() / "dem.tif").string());
        std::string thin = tolerance == 0.01 ? "0.01" : "0.005";
        ProgramResult result = runPrepareProgram(
            {"--survey", "xs.geojson", "--dem", "dem.tif", "--thin", thin, "--out", "river"},
            folder.path());
        ASSERT_EQ(0, result.exitStatus) << result.standardError;
        EXPECT_NE(std::string::npos,
                  result.standardOutput.find("section 1 (id XS-D): its 901 surveyed points are "
                                             "thinned to 500 within "))
            << result.standardOutput;
        auto kept = pointRecords(folder.read("river/surveyed.txt"));
        ASSERT_EQ(500u, kept.size());
        // A straight line: the stations are the original ones, x - 500005.
        std::size_t k = 1;
        // The points come with rising stations, so k only moves forward. It stops at the first
        // kept point at or beyond the station, with 1e-6 m for rounding; starting at 1 and ending
        // at the last point keeps both k - 1 and k valid.
        for (const gis::SurveyPoint& p : dense.points) {
            double station = p.x - 500005;
            while (k + 1 < kept.size() && kept[k][3] < station - 1e-6) ++k;
            // The level on the straight line between the two kept neighbours: with kept stations
            // 10.0 and 10.3, a removed point at 10.1 gets a third of the rise.
            const auto& a = kept[k - 1];
            const auto& b = kept[k];
            double level = a[4] + (b[4] - a[4]) * (station - a[3]) / (b[3] - a[3]);
            // The written levels have three decimals: half a unit more.
            EXPECT_LE(std::fabs(p.z - level), tolerance + 0.0005 + 1e-9) << "x " << p.x;
        }
    }
}

// The order of the runs matters: trelvane fills out/, the second preparation has to meet those
// results and refuse, and the third removes them.
TEST(PrepareChecks, AnEarlierRunsResultsAreRefusedUnlessOverwrite) {
    TempFolder folder;
    writeLinesGeoJson((folder.path() / "xs.geojson").string(), valleySections(), ReachEpsg);
    writeValleyDem((folder.path() / "dem.tif").string());
    Args arguments = {"--survey", "xs.geojson", "--dem", "dem.tif", "--out", "river"};
    ASSERT_EQ(0, runPrepareProgram(arguments, folder.path()).exitStatus);
    ASSERT_EQ(0, runCommand({TRELVANE_BINARY}, folder.path() / "river").exitStatus);
    std::vector<std::string> before = folderSnapshot(folder.path());

    ProgramResult refused = runPrepareProgram(arguments, folder.path());
    EXPECT_EQ(1, refused.exitStatus);
    EXPECT_EQ(
        "trelvane-prepare: river: its out/ holds the results of an earlier run "
        "(out/SURVEYED_interpolated.out, out/DEM_interpolated.out, out/list_of_corrections.out, "
        "out/offset.csv, out/thalweg.out), which the new point files would not match: give "
        "--overwrite to remove them, or another --out\n",
        refused.standardError);
    EXPECT_EQ(before, folderSnapshot(folder.path()));

    arguments.push_back("--overwrite");
    ProgramResult overwritten = runPrepareProgram(arguments, folder.path());
    ASSERT_EQ(0, overwritten.exitStatus) << overwritten.standardError;
    EXPECT_TRUE(fs::is_empty(folder.path() / "river/out"));
    EXPECT_TRUE(folder.exists("river/surveyed.txt"));
    EXPECT_FALSE(folder.exists("river/out/offset.csv"));
}

}  // namespace
}  // namespace trelvane::testing
