// From GIS data to the report's GIS layers, as the README's "Working from
// GIS data" goes: trelvane-prepare on the bundled GIS example, trelvane in
// the folder it made, then trelvane-report there, and report.gpkg read back
// with GDAL against the DEM's CRS and the report's sections.csv.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gis/crs_definition.h"
#include "gis/gpkg_reading.h"
#include "gis/test_rasters.h"
#include "report/report_files.h"
#include "support/program_run.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::ReadLayer;
using testing::TempFolder;

// Prints both outputs on failure, as the exit status alone would not tell what the program
// objected to.
void expectDone(const ProgramResult& result, const char* program) {
    EXPECT_EQ(0, result.exitStatus) << program << "\n"
                                    << result.standardOutput << result.standardError;
}

// Each program works on what the one before it left in the river folder, so the order of the three
// runs is fixed. The DEM's own CRS, read straight from the raster, is the reference for crs.wkt,
// for the report's message and for each layer.
TEST(GisDataToReport, PrepareRunAndReportGiveLayersInTheDemsCrsHoldingSectionsCsv) {
    TempFolder folder;
    fs::copy(fs::path(TRELVANE_EXAMPLES_DIR) / "river-gis", folder.path() / "river-gis",
             fs::copy_options::recursive);
    const fs::path river = folder.path() / "river";
    ProgramResult prepared = testing::runCommand(
        {TRELVANE_PREPARE_BINARY, "--survey", "river-gis/sections.geojson", "--section-field",
         "section", "--dem", "river-gis/dem.tif", "--out", "river"},
        folder.path());
    expectDone(prepared, "trelvane-prepare");
    expectDone(testing::runCommand({TRELVANE_BINARY}, river), "trelvane");
    ProgramResult report = testing::runReport(river);
    expectDone(report, "trelvane-report");
    // The checks in expectDone don't end the test by themselves. This one does, before files are
    // read that a failed run may not have written.
    ASSERT_FALSE(HasFailure());

    const std::string crsWkt = folder.read("river/crs.wkt");
    const std::string demWkt =
        testing::rasterCrsWkt((folder.path() / "river-gis/dem.tif").string());
    ASSERT_FALSE(demWkt.empty());
    // Compared as reference systems and not as text, since two WKT strings may be worded
    // differently and still mean the same CRS.
    EXPECT_TRUE(gis::sameCrs(demWkt, crsWkt));
    const gis::CrsDefinition demCrs = gis::crsFromWkt(demWkt, "dem.tif");
    EXPECT_NE(std::string::npos,
              report.standardOutput.find(
                  "Coordinate reference system from crs.wkt: " + gis::crsTitle(demCrs) + "\n"))
        << report.standardOutput;

    // One section index row per section, after its header.
    const std::size_t sectionCount =
        testing::textLines(folder.read("river/section_index.csv")).size() - 1;
    // With more than one section, a layer of one feature per section can't be mistaken for the
    // thalweg's single line in the counts below.
    ASSERT_GT(sectionCount, 1u);
    std::vector<ReadLayer> layers = testing::readGeoPackage(river / "out/report.gpkg");
    std::vector<std::string> names;
    for (const ReadLayer& layer : layers) {
        SCOPED_TRACE(layer.name);
        names.push_back(layer.name);
        EXPECT_TRUE(gis::sameCrs(demWkt, layer.crsWkt)) << layer.crsWkt;
        // The code is text in the definition and a number in the GeoPackage, hence the conversion.
        EXPECT_EQ(demCrs.epsgCode, std::to_string(layer.srsId));
        // The thalweg is one feature along the whole river; the other layers hold one feature for
        // each section.
        EXPECT_EQ(layer.name == "thalweg" ? 1u : sectionCount, layer.features.size());
    }
    // Compares names and order together, and has to stop the test on a mismatch because layers[0]
    // is taken by position below.
    ASSERT_EQ(testing::ReportLayerNames, names);
    // One line more than there are sections, for the header.
    EXPECT_EQ(sectionCount + 1, testing::textLines(folder.read("river/out/sections.csv")).size());
    // Checks the values and not just the counts: the first layer against the rows of sections.csv
    // and the surveyed points, with 0.0005 as the tolerance.
    testing::expectSectionsEqualTheCsv(layers[0], folder.read("river/out/sections.csv"),
                                       testing::pointLines(folder.read("river/surveyed.txt")),
                                       0.0005);
}

// The survey's own ids, here the features' names XS12 .. XS1 numbered in the
// order of the file, reach the page, sections.csv and the sections layer.
TEST(GisDataToReport, TheSurveysIdsStandBesideTheNumbers) {
    // Unlike the test above, this one passes no --section-field, so the numbers come from the
    // order of the features and the survey's names are carried along as ids.
    TempFolder folder;
    fs::copy(fs::path(TRELVANE_EXAMPLES_DIR) / "river-gis", folder.path() / "river-gis",
             fs::copy_options::recursive);
    const fs::path river = folder.path() / "river";
    expectDone(
        testing::runCommand({TRELVANE_PREPARE_BINARY, "--survey", "river-gis/sections.geojson",
                             "--dem", "river-gis/dem.tif", "--out", "river"},
                            folder.path()),
        "trelvane-prepare");
    expectDone(testing::runCommand({TRELVANE_BINARY}, river), "trelvane");
    expectDone(testing::runReport(river), "trelvane-report");
    ASSERT_FALSE(HasFailure());

    std::vector<std::string> csv = testing::textLines(folder.read("river/out/sections.csv"));
    // The header and 12 sections. The loop below indexes up to csv[12], so a shorter file has to
    // end the test here.
    ASSERT_EQ(13u, csv.size());
    // A find result of 0 means that the line begins with this text, not merely that it holds it.
    EXPECT_EQ(0u, csv[0].find("section,source_id,"));
    std::vector<ReadLayer> layers = testing::readGeoPackage(river / "out/report.gpkg");
    ASSERT_FALSE(layers.empty());
    ASSERT_EQ(12u, layers[0].features.size());
    const std::string page = folder.read("river/out/report.html");
    for (int number = 1; number <= 12; ++number) {
        SCOPED_TRACE(number);
        // Names run against the numbers: section 1 is XS12, section 2 is XS11 and section 12 is
        // XS1.
        std::string id = "XS" + std::to_string(13 - number);
        // The row of section n is csv[n], as the header takes index 0, while its feature below is
        // at n - 1.
        EXPECT_EQ(0u, csv[static_cast<std::size_t>(number)].find(std::to_string(number) + "," + id +
                                                                 ","));
        const auto& values = layers[0].features[static_cast<std::size_t>(number - 1)].values;
        EXPECT_EQ(gis::AttributeValue(id), values.at("source_id"));
        // Matches the start of the table row as one string, so the id must stand in the cell right
        // after the number's link. The row's class is part of it too, so each of the 12 sections
        // is expected to be warned.
        EXPECT_NE(std::string::npos,
                  page.find("<tr data-section=\"" + std::to_string(number) +
                            "\" class=\"warned\"><td class=\"section\"><a href=\"#section-" +
                            std::to_string(number) + "\">" + std::to_string(number) +
                            "</a></td><td class=\"source_id\">" + id + "</td>"));
    }
    // The page repeats the survey option just as it was given to trelvane-prepare.
    EXPECT_NE(std::string::npos, page.find("<code>--survey river-gis/sections.geojson</code>"));
}

}  // namespace
}  // namespace trelvane
