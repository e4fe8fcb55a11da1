// trelvane-prepare run for real on small files that GDAL writes in a
// temporary folder, and trelvane run on what it wrote.
#include <gtest/gtest.h>

#include <cmath>

#include "gis/progress_output.h"
#include "prepare/prepare_fixture.h"

namespace trelvane::testing {
namespace {

namespace fs = std::filesystem;

// Files of the output folder that must not depend on --progress.
const std::vector<std::string> Written = {"Trelvane.txt", "crs.wkt", "dem.txt", "section_index.csv",
                                          "surveyed.txt"};

// ASSERT_EQ leaves only this helper, so after a failed run the failure is recorded and the calling
// test goes on.
void expectDone(const ProgramResult& result) {
    ASSERT_EQ(0, result.exitStatus) << result.standardError;
}

// Gives the same two sections as lines, as points in a GeoPackage and as points in a CSV file,
// each to its own output folder, and compares the files byte for byte.
TEST(PrepareProgram, LinesPointsAndCsvGiveIdenticalPointFiles) {
    TempFolder folder;
    writeLinesGeoJson((folder.path() / "xs.geojson").string(), valleySections(), ReachEpsg);
    writePointsGpkg((folder.path() / "xs.gpkg").string(), valleySections(), ReachEpsg, true);
    writePointsCsv((folder.path() / "xs.csv").string(), valleySections());
    writeValleyDem((folder.path() / "dem.tif").string());
    expectDone(runPrepareProgram({"--survey", "xs.geojson", "--dem", "dem.tif", "--out", "lines"},
                                 folder.path()));
    expectDone(runPrepareProgram(
        {"--survey", "xs.gpkg", "--section-field", "xs", "--dem", "dem.tif", "--out", "points"},
        folder.path()));
    ProgramResult csv = runPrepareProgram(
        {"--survey", "xs.csv", "--section-field", "Line_ID", "--dem", "dem.tif", "--out", "csv"},
        folder.path());
    expectDone(csv);
    // The CSV file carries no CRS, so this run warns and takes the DEM's; crs.wkt still has to
    // equal that of the other two.
    EXPECT_NE(std::string::npos, csv.standardError.find("trelvane-prepare: warning: "))
        << csv.standardError;
    for (const char* name : {"surveyed.txt", "dem.txt", "section_index.csv", "crs.wkt"}) {
        SCOPED_TRACE(name);
        std::string lines = folder.read(std::string("lines/") + name);
        EXPECT_EQ(lines, folder.read(std::string("points/") + name));
        EXPECT_EQ(lines, folder.read(std::string("csv/") + name));
    }
    // XS-B comes first in the survey and is section 1. Its 81 vertices 1 m apart give a plan
    // length of 80 m, and the last field is empty as there are no warnings.
    EXPECT_EQ(
        "number,source_id,points,plan_length,warnings\r\n1,XS-B,81,80.000,\r\n2,XS-A,81,80.000,"
        "\r\n",
        folder.read("lines/section_index.csv"));
    // The point files list the highest number first, so the first record is section 2, XS-A, at
    // station 0.
    std::string head = "CS X Y Station Z\r\n  2 500010.000 6100020.000     0.000    16.000\r\n";
    EXPECT_EQ(head, folder.read("lines/surveyed.txt").substr(0, head.size()));
}

// Follows the prepared files into a real run: first the DEM profiles are checked against the
// valley, then trelvane runs in the output folder and its offsets are checked against a figure
// worked out from the valley's shape.
TEST(PrepareProgram, TheChannelOfTheDemStopsAtTheWaterAndTheRunTakesTheFiles) {
    TempFolder folder;
    writeLinesGeoJson((folder.path() / "xs.geojson").string(), valleySections(), ReachEpsg);
    writeValleyDem((folder.path() / "dem.tif").string());
    // --extend adds 2 m at each end of the DEM line, so it is 80 + 2 x 2 = 84 m long; the survey
    // keeps its 2 x 81 = 162 points.
    ProgramResult prepared = runPrepareProgram(
        {"--survey", "xs.geojson", "--dem", "dem.tif", "--out", "river", "--extend", "2"},
        folder.path());
    expectDone(prepared);
    EXPECT_NE(std::string::npos, prepared.standardOutput.find("2 sections of 3D lines, 162 points"))
        << prepared.standardOutput;
    auto dem = pointRecords(folder.read("river/dem.txt"));
    // 84 m at the DEM's 1 m cells: 85 points per section, station 0 at x 500008.
    ASSERT_EQ(170u, dem.size());
    for (const auto& record : dem) {
        double x = record[1];
        SCOPED_TRACE(x);
        EXPECT_DOUBLE_EQ(x - 500008, record[3]);
        // The limits leave out the samples that mix cells of different levels: 15 m off the middle
        // a sample lies between the cell centres at 14.5 and 15.5 m, with 13 and 13.5, and at 18 m
        // between those at 17.5 and 18.5 m, with 15.5 and 16.
        if (std::fabs(x - 500050) < 14.5) {
            EXPECT_EQ(WaterLevel, record[4]);  // every cell around lies in the channel
        } else if (std::fabs(x - 500050) > 18.5) {
            EXPECT_EQ(16, record[4]);  // the floodplain
        }
    }
    // After an empty first line come the results folder and the two point files, named relative to
    // river, so trelvane is run in that folder below.
    EXPECT_EQ(std::string("\r\nout/\r\nsurveyed.txt\r\ndem.txt\r\n"),
              folder.read("river/Trelvane.txt"));
    EXPECT_TRUE(fs::is_directory(folder.path() / "river/out"));

    ProgramResult run = runCommand({TRELVANE_BINARY}, folder.path() / "river");
    ASSERT_EQ(0, run.exitStatus) << run.standardError;
    for (const char* name : {"SURVEYED_interpolated.out", "DEM_interpolated.out",
                             "list_of_corrections.out", "offset.csv", "thalweg.out"}) {
        EXPECT_TRUE(folder.exists(std::string("river/out/") + name)) << name;
    }
    // Wet are the channel and the banks below the floodplain, 36 m; the DEM
    // stands 45 m2 (the channel below the water) above the survey there: an
    // offset of 1.25 m, the DEM's bilinear smoothing of the bank tops aside.
    auto corrections = folder.read("river/out/list_of_corrections.out");
    // The pattern is six characters long, so stod starts right behind the section number and reads
    // the offset.
    double first = std::stod(corrections.substr(corrections.find("\n   1 ") + 6));
    double second = std::stod(corrections.substr(corrections.find("\n   2 ") + 6));
    // The channel below the water is a triangle 30 m wide and 3 m deep, 45 m2, and 45 / 36 = 1.25.
    // Both sections have the same shape and so the same offset.
    EXPECT_NEAR(1.25, first, 0.1);
    EXPECT_NEAR(1.25, second, 0.1);
}

// Writes one survey in the DEM's CRS and once more in longitude and latitude, prepares both and
// compares the records number by number.
TEST(PrepareProgram, ASurveyInLonLatGivesTheProfilesOfTheSurveyInTheDemsCrs) {
    TempFolder folder;
    std::vector<gis::SurveySection> projected = valleySections();
    std::vector<gis::SurveySection> lonLat = projected;
    for (gis::SurveySection& section : lonLat) {
        for (gis::SurveyPoint& point : section.points) point = toLonLat(point, ReachEpsg);
    }
    writeLinesGeoJson((folder.path() / "utm.geojson").string(), projected, ReachEpsg);
    writeLinesGeoJson((folder.path() / "lonlat.geojson").string(), lonLat, 4326);
    writeValleyDem((folder.path() / "dem.tif").string());
    expectDone(runPrepareProgram({"--survey", "utm.geojson", "--dem", "dem.tif", "--out", "utm"},
                                 folder.path()));
    ProgramResult transformed = runPrepareProgram(
        {"--survey", "lonlat.geojson", "--dem", "dem.tif", "--out", "lonlat"}, folder.path());
    expectDone(transformed);
    EXPECT_NE(std::string::npos, transformed.standardOutput.find("the survey transformed from "
                                                                 "WGS 84 (EPSG:4326) into ETRS89 / "
                                                                 "UTM zone 32N (EPSG:25832)"))
        << transformed.standardOutput;
    for (const char* name : {"surveyed.txt", "dem.txt"}) {
        SCOPED_TRACE(name);
        auto expected = pointRecords(folder.read(std::string("utm/") + name));
        auto actual = pointRecords(folder.read(std::string("lonlat/") + name));
        ASSERT_EQ(expected.size(), actual.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The section number must agree exactly. The other four fields are written with three
            // decimals, where a tiny difference from the transformation can tip the last digit:
            // 0.0011 allows that one unit of 0.001.
            EXPECT_EQ(expected[i][0], actual[i][0]);
            for (std::size_t v = 1; v < 5; ++v)
                EXPECT_NEAR(expected[i][v], actual[i][v], 0.0011) << i;
        }
    }
    EXPECT_EQ(folder.read("utm/crs.wkt"), folder.read("lonlat/crs.wkt"));
}

TEST(PrepareProgram, AMissingCrsIsTakenFromTheOtherInputWithAWarning) {
    // An EPSG code of 0 means an input without a CRS. For the survey it also picks the CSV file in
    // place of the GeoJSON one.
    struct Case {
        int surveyEpsg;
        int demEpsg;
        std::string warning;  // empty: none
        bool crsWritten;
    };
    const Case cases[] = {
        {ReachEpsg, ReachEpsg, "", true},
        {0, ReachEpsg, "warning: xs.csv has no CRS: it is taken to be ETRS89 / UTM zone 32N", true},
        {ReachEpsg, 0, "warning: the DEM has no CRS: it is taken to be the survey's, ETRS89 / UTM",
         true},
        {0, 0, "warning: neither the survey nor the DEM has a CRS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        // GDAL reads every GeoJSON file as having a CRS; a CSV file has none.
        TempFolder folder;
        writeLinesGeoJson((folder.path() / "xs.geojson").string(), valleySections(), ReachEpsg);
        writePointsCsv((folder.path() / "xs.csv").string(), valleySections());
        writeValleyDem((folder.path() / "dem.tif").string(), c.demEpsg);
        // Without --out the results go into the folder itself, where crs.wkt is looked for below.
        ProgramResult result = runPrepareProgram(
            c.surveyEpsg == 0
                ? std::vector<std::string>{"--survey", "xs.csv", "--section-field", "Line_ID",
                                           "--dem", "dem.tif"}
                : std::vector<std::string>{"--survey", "xs.geojson", "--dem", "dem.tif"},
            folder.path());
        expectDone(result);
        if (c.warning.empty()) {
            EXPECT_EQ("", result.standardError);
        } else {
            EXPECT_NE(std::string::npos, result.standardError.find(c.warning))
                << result.standardError;
        }
        EXPECT_EQ(c.crsWritten, folder.exists("crs.wkt"));
        if (c.crsWritten) {
            EXPECT_NE(std::string::npos, folder.read("crs.wkt").find("UTM zone 32N"));
        }
    }
}

TEST(PrepareProgram, ADefaultSpacingTooFineIsWidenedAndSaidSo) {
    TempFolder folder;
    writeLinesGeoJson((folder.path() / "xs.geojson").string(), valleySections(), ReachEpsg);
    TestRaster raster = valleyRaster();
    // The DEM covers the same 100 x 60 m as before, in cells of 0.1 m, a tenth of the usual size.
    raster.columns = 1000;
    raster.rows = 600;
    raster.geoTransform = {500000, 0.1, 0, 6100060, 0, -0.1};
    writeRasterAtCentres((folder.path() / "dem.tif").string(), raster,
                         [](double x, double) { return std::max(valleyGround(x), WaterLevel); });
    ProgramResult result =
        runPrepareProgram({"--survey", "xs.geojson", "--dem", "dem.tif"}, folder.path());
    expectDone(result);
    // 80 m at the cells' 0.1 m would be 801 points.
    EXPECT_NE(std::string::npos,
              result.standardOutput.find("Spacing: 0.100 m (the DEM's cell size)\n"
                                         "  widened to 0.160 m for section 1 (id XS-B)"))
        << result.standardOutput;
    // 500 points for each of the two sections: 499 steps over 80 m are 0.1603 m each, printed as
    // 0.160.
    EXPECT_EQ(1000u, pointRecords(folder.read("dem.txt")).size());
}

TEST(PrepareProgram, NoDataPointsCanBeLeftOut) {
    TempFolder folder;
    writeLinesGeoJson((folder.path() / "xs.geojson").string(), valleySections(), ReachEpsg);
    TestRaster raster = valleyRaster();
    raster.noData = -9999;
    writeRasterAtCentres((folder.path() / "dem.tif").string(), raster, [](double x, double y) {
        bool hole = x > 500070 && x < 500075 && y > 6100030;  // in section XS-B only
        return hole ? -9999 : std::max(valleyGround(x), WaterLevel);
    });
    ProgramResult result = runPrepareProgram(
        {"--survey", "xs.geojson", "--dem", "dem.tif", "--skip-nodata", "--spacing", "0.5"},
        folder.path());
    expectDone(result);
    // 80 m at 0.5 m is 161 points per section, 322 in all, of which 11 are lost.
    EXPECT_NE(std::string::npos,
              result.standardOutput.find("2 sections, 311 points; 11 on nodata cells left out"))
        << result.standardOutput;
    // The hole's cell centres are x 500070.5 to 500074.5: the samples at x
    // 500070.0 to 500075.0 (11 at 0.5 m) give them a weight.
    auto dem = pointRecords(folder.read("dem.txt"));
    for (const auto& record : dem) {
        if (record[0] != 1) continue;
        // Section 1 is XS-B, the one with the hole. Samples at 500069.5 and 500075.5 lie exactly
        // on cell centres outside the hole and stay, so both bounds are strict.
        EXPECT_FALSE(record[1] > 500069.5 && record[1] < 500075.5) << record[1];
    }
}

TEST(PrepareProgram, CutLinesGiveTheDemProfilesTheirOwnLine) {
    TempFolder folder;
    writePointsGpkg((folder.path() / "xs.gpkg").string(), valleySections(), ReachEpsg);
    // The cut lines come in the other order than the survey, are 60 m long instead of 80 and lie 1
    // m north of it. They are matched by the xs property, so XS-A stays section 2. The middle
    // vertex of XS-B falls on a 10 m step and adds no point.
    folder.write("cuts.geojson", R"({"type": "FeatureCollection",
"crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::25832"}}, "features": [
{"type": "Feature", "properties": {"xs": "XS-A"}, "geometry": {"type": "LineString", "coordinates": [[500020, 6100021], [500080, 6100021]]}},
{"type": "Feature", "properties": {"xs": "XS-B"}, "geometry": {"type": "LineString", "coordinates": [[500020, 6100041], [500050, 6100041], [500080, 6100041]]}}]})");
    writeValleyDem((folder.path() / "dem.tif").string());
    expectDone(runPrepareProgram({"--survey", "xs.gpkg", "--section-field", "xs", "--cut-lines",
                                  "cuts.geojson", "--dem", "dem.tif", "--spacing", "10"},
                                 folder.path()));
    auto dem = pointRecords(folder.read("dem.txt"));
    // 60 m at 10 m is 7 points for each of the two lines.
    ASSERT_EQ(14u, dem.size());
    // The y of the records is that of the cut lines, 6100021 and 6100041, not the survey's.
    EXPECT_EQ((std::vector<double>{2, 500020, 6100021, 0, 16}), dem[0]);
    EXPECT_EQ((std::vector<double>{1, 500080, 6100041, 60, 16}), dem.back());
}

TEST(PrepareProgram, TheBundledGisExampleRunsAsTheREADMEShowsIt) {
    TempFolder folder;
    std::string example = std::string(TRELVANE_EXAMPLES_DIR) + "/river-gis/";
    expectDone(runPrepareProgram({"--survey", example + "sections.geojson", "--section-field",
                                  "section", "--dem", example + "dem.tif", "--out", "river"},
                                 folder.path()));
    std::string index = folder.read("river/section_index.csv");
    EXPECT_EQ(0u, index.find("number,source_id,points,plan_length,warnings\r\n1,1,9,")) << index;
    ProgramResult run = runCommand({TRELVANE_BINARY}, folder.path() / "river");
    ASSERT_EQ(0, run.exitStatus) << run.standardError;
    // As in the point-file example, section 5, a riffle, is the one whose
    // offset comes out negative.
    std::string corrections = folder.read("river/out/list_of_corrections.out");
    std::size_t notes = 0;
    // Counts the notes: ++at moves past the start of the last hit, since find would otherwise
    // return the same place for ever.
    for (std::size_t at = 0; (at = corrections.find("set to zero", at)) != std::string::npos;
         ++at) {
        ++notes;
    }
    EXPECT_EQ(1u, notes) << corrections;
    // The row of section 5 must open with a negative offset smaller than 1 m in size.
    EXPECT_NE(std::string::npos, corrections.find("\r\n   5  -0.")) << corrections;
}

// Runs the same input without and with --progress, each in its own folder, and expects the
// progress lines to be the only difference.
TEST(PrepareProgram, ProgressLinesRiseBeforeTheSameSummaryAndFiles) {
    TempFolder folder;
    std::string example = std::string(TRELVANE_EXAMPLES_DIR) + "/river-gis/";
    std::vector<std::string> arguments{
        "--survey", example + "sections.geojson", "--dem", example + "dem.tif", "--out", "river"};
    fs::create_directories(folder.path() / "plain");
    fs::create_directories(folder.path() / "told");
    ProgramResult plain = runPrepareProgram(arguments, folder.path() / "plain");
    arguments.push_back("--progress");
    ProgramResult told = runPrepareProgram(arguments, folder.path() / "told");
    expectDone(plain);
    expectDone(told);
    ProgressOutput output = splitProgress(told.standardOutput);
    // What splitProgress leaves after taking the progress lines out must be the plain summary.
    // Standard error is compared as it is, so no progress line may go there.
    EXPECT_EQ(plain.standardOutput, output.rest);
    EXPECT_EQ(plain.standardError, told.standardError);
    expectRisingProgress(output.progress, "reading the survey");
    for (const std::string& name : Written) {
        SCOPED_TRACE(name);
        EXPECT_EQ(folder.read("plain/river/" + name), folder.read("told/river/" + name));
    }
}

}  // namespace
}  // namespace trelvane::testing
