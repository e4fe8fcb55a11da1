// report.gpkg of a real run of the bundled example, read back with GDAL and
// held against the files that the run and the report wrote as text.
#include <cpl_conv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "gis/crs_definition.h"
#include "gis/gpkg_reading.h"
#include "report/report_files.h"
#include "report/section_diagnosis.h"
#include "support/program_run.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using gis::AttributeValue;
using testing::expectNear;
using testing::expectSectionsEqualTheCsv;
using testing::folderBytes;
using testing::pointLines;
using testing::ReadLayer;
using testing::ReportLayerNames;
using testing::separatedFields;
using testing::TempFolder;
using testing::textLines;

double number(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

std::string runDigits(double value, int w, int d) {
    return fixedText(value, w, d);
}

// The ASSERT returns from this helper alone; a test that calls it continues after a failed run.
void runExample(const TempFolder& folder) {
    testing::copyExample(folder.path());
    ASSERT_EQ(0, runTrelvane(folder).exitStatus);
}

// The example after its run, without the crs.wkt that it comes with.
void runExampleWithoutCrs(const TempFolder& folder) {
    runExample(folder);
    fs::remove(folder.path() / "crs.wkt");
}

// Takes the arguments by value because the program's path is inserted in front of them. Unlike
// testing::runReport, this one can pass options.
testing::ProgramResult runReport(const TempFolder& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), TRELVANE_REPORT_BINARY);
    return testing::runCommand(arguments, folder.path());
}

// Groups the CSV rows by section and compares each group with one slot, corner by corner. The rows
// of a section must stand in the order of the slot's vertices, since the grouping keeps file
// order.
void expectSlotsEqualTheOffsetCsv(const ReadLayer& slots, const std::string& offsetCsv) {
    std::map<std::string, std::vector<std::vector<std::string>>> corners;
    std::vector<std::string> all = textLines(offsetCsv);
    for (std::size_t i = 1; i < all.size(); ++i) {
        std::vector<std::string> f = separatedFields(all[i], ',');
        // The key is the cell's text, so it has to read as std::to_string writes the section
        // number: "7", not "07".
        corners[f.at(2)].push_back(f);
    }
    ASSERT_EQ(corners.size(), slots.features.size());
    for (const testing::ReadFeature& slot : slots.features) {
        std::string section = std::to_string(std::get<int64_t>(slot.values.at("section")));
        SCOPED_TRACE("slot of section " + section);
        // A section that the CSV lacks gets an empty group here, and the size check below then
        // reports it unless the slot has no vertices either.
        const std::vector<std::vector<std::string>>& expected = corners[section];
        ASSERT_EQ(expected.size(), slot.vertices.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            // Compares text with text: the layer's coordinate is formatted first, so the check is
            // as fine as the digits in the file and no tolerance is needed.
            EXPECT_EQ(expected[k][3], runDigits(slot.vertices[k].x, 12, 3));
            EXPECT_EQ(expected[k][4], runDigits(slot.vertices[k].y, 12, 3));
            EXPECT_EQ(expected[k][5], runDigits(slot.vertices[k].z, 5, 2));
        }
        // The second corner of the slot, expected[1], supplies the level that the attribute must
        // equal. It is compared as a number, not as formatted text.
        EXPECT_EQ(AttributeValue(number(expected[1][5])), slot.values.at("bottom_level"));
    }
}

// Checks the points against the file first and collects them, then holds the single line feature
// against the collected points. The file ties down the points, and the points tie down the line.
void expectThalwegEqualsTheThalwegFile(const ReadLayer& points, const ReadLayer& line,
                                       const std::string& thalwegFile) {
    std::vector<std::string> all = textLines(thalwegFile);
    // The first line of the file is a heading, so feature i belongs to line i + 1. This check also
    // keeps that index within the file.
    ASSERT_EQ(all.size() - 1, points.features.size());
    std::vector<gis::Vertex> through;
    for (std::size_t i = 0; i < points.features.size(); ++i) {
        std::vector<std::string> f = separatedFields(all[i + 1], ' ');
        SCOPED_TRACE("thalweg of section " + f[0]);
        const testing::ReadFeature& point = points.features[i];
        EXPECT_EQ(AttributeValue(int64_t{std::stoll(f[0])}), point.values.at("section"));
        ASSERT_EQ(1u, point.vertices.size());
        EXPECT_EQ(f[1], runDigits(point.vertices[0].x, 12, 2));
        EXPECT_EQ(f[2], runDigits(point.vertices[0].y, 12, 2));
        EXPECT_EQ(f[3], runDigits(point.vertices[0].z, 6, 2));
        // The attributes must equal the number parsed from the file exactly, while the point's own
        // coordinates above are only compared after formatting.
        EXPECT_EQ(AttributeValue(number(f[3])), point.values.at("level"));
        EXPECT_EQ(AttributeValue(number(f[4])), point.values.at("distance_to_next"));
        through.push_back(point.vertices[0]);
    }
    ASSERT_EQ(1u, line.features.size());
    // Uses the unrounded vertices and the default tolerance of 1e-9, which is much stricter than
    // the two decimals of the file.
    expectNear(through, line.features[0].vertices);
}

TEST(ReportGeoPackage, LayersHoldWhatTheRunsFilesAndSectionsCsvHold) {
    TempFolder folder;
    runExample(folder);
    // Replaces the crs.wkt that came with the example, so the expected name and code depend on
    // this definition alone. It has to happen between the two runs, as the report reads the file.
    folder.write("crs.wkt", gis::crsFromUserInput("EPSG:25832").wkt);
    testing::ProgramResult report = runReport(folder, {});
    ASSERT_EQ(0, report.exitStatus) << report.standardError;
    EXPECT_NE(std::string::npos,
              report.standardOutput.find("Coordinate reference system from crs.wkt: ETRS89 / UTM "
                                         "zone 32N (EPSG:25832)\n"))
        << report.standardOutput;
    EXPECT_NE(std::string::npos,
              report.standardOutput.find("GIS layers written to out/report.gpkg\n"));
    EXPECT_NE(std::string::npos, folder.read("out/report.html")
                                     .find("Coordinates in ETRS89 / UTM zone 32N (EPSG:25832), "
                                           "from crs.wkt."));

    std::vector<ReadLayer> layers = testing::readGeoPackage((folder.path() / "out/report.gpkg"));
    std::vector<std::string> names;
    for (const ReadLayer& layer : layers) {
        names.push_back(layer.name);
        EXPECT_EQ(25832, layer.srsId) << layer.name;
        EXPECT_EQ("ETRS89 / UTM zone 32N", layer.crsName) << layer.name;
        EXPECT_EQ(layer.name == "thalweg_points" ? "3D Point" : "3D Line String",
                  layer.geometryType)
            << layer.name;
    }
    // Checks names and order together. It must be an ASSERT before the indexing below, where
    // layers[0] is taken as sections and layers[4] as slots.
    ASSERT_EQ(ReportLayerNames, names);

    // The lines carry the input points.
    std::map<int, std::vector<gis::Vertex>> surveyed = pointLines(folder.read("surveyed.txt"));
    std::map<int, std::vector<gis::Vertex>> dem = pointLines(folder.read("dem.txt"));
    expectSectionsEqualTheCsv(layers[0], folder.read("out/sections.csv"), surveyed);
    // The loop numbers the profiles from 1 in feature order, so feature 0 must be section 1. A gap
    // in the numbering of dem.txt would make dem.at throw.
    ASSERT_EQ(dem.size(), layers[1].features.size());
    for (std::size_t i = 0; i < layers[1].features.size(); ++i) {
        SCOPED_TRACE("DEM profile " + std::to_string(i + 1));
        EXPECT_EQ(AttributeValue(int64_t(i + 1)), layers[1].features[i].values.at("section"));
        expectNear(dem.at(static_cast<int>(i + 1)), layers[1].features[i].vertices);
    }
    expectThalwegEqualsTheThalwegFile(layers[3], layers[2], folder.read("out/thalweg.out"));
    expectSlotsEqualTheOffsetCsv(layers[4], folder.read("out/offset.csv"));
}

// Uses EXPECT because ASSERT needs a function that returns void. The argument must start with a
// five-character prefix: "EPSG:25832" leaves 25832 for std::stoi.
std::string wkt1Of(const std::string& epsgText) {
    OGRSpatialReference crs;
    EXPECT_EQ(OGRERR_NONE, crs.importFromEPSG(std::stoi(epsgText.substr(5))));
    char* text = nullptr;
    EXPECT_EQ(OGRERR_NONE, crs.exportToWkt(&text));
    // The text is allocated by GDAL and has to be released with CPLFree, so it is copied into a
    // string first.
    std::string wkt = text != nullptr ? text : "";
    CPLFree(text);
    // WKT 2 opens a projected system with PROJCRS, so this makes sure that the case really feeds
    // the report WKT 1. It holds for projected systems only.
    EXPECT_EQ(0u, wkt.find("PROJCS[")) << wkt;
    return wkt;
}

// Each case runs in a folder of its own and looks for the same choice in three places: the
// console, the page and the srs id of each layer. Where both sources are given they name different
// systems, 2193 and 25832, so the id shows which one won.
TEST(ReportGeoPackage, CrsComesFromTheOptionElseCrsWktElseNone) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* crsWktOf;  // EPSG text of the crs.wkt written, "" for none
        bool wkt1;             // crs.wkt in WKT 1, as older tools write it, else WKT 2
        int srsId;
        const char* console;
        const char* page;
    } cases[] = {
        {"crs.wkt alone, in WKT 1",
         {},
         "EPSG:25832",
         true,
         25832,
         "Coordinate reference system from crs.wkt: ETRS89 / UTM zone 32N (EPSG:25832)\n",
         "from crs.wkt."},
        {"--crs alone",
         {"--crs", "EPSG:2193"},
         "",
         false,
         2193,
         "Coordinate reference system from --crs: NZGD2000 / New Zealand Transverse Mercator "
         "2000 (EPSG:2193)\n",
         "Coordinates in NZGD2000 / New Zealand Transverse Mercator 2000 (EPSG:2193), from --crs."},
        {"--crs in lower case",
         {"--crs=epsg:2193"},
         "",
         false,
         2193,
         "(EPSG:2193)\n",
         "(EPSG:2193)"},
        {"--crs wins over crs.wkt",
         {"--crs", "EPSG:2193"},
         "EPSG:25832",
         false,
         2193,
         "(EPSG:2193)\ncrs.wkt is not used: --crs wins over it\n",
         "from --crs."},
        {"neither",
         {},
         "",
         false,
         -1,
         "No coordinate reference system: no crs.wkt in the working folder and no --crs, so "
         "report.gpkg has none\n",
         "The coordinate reference system is not known"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        runExampleWithoutCrs(folder);
        // With an empty crsWktOf nothing is written, and as the example's own crs.wkt has been
        // removed, the report then finds none.
        if (*c.crsWktOf != '\0')
            folder.write("crs.wkt",
                         c.wkt1 ? wkt1Of(c.crsWktOf) : gis::crsFromUserInput(c.crsWktOf).wkt);
        testing::ProgramResult report = runReport(folder, c.arguments);
        ASSERT_EQ(0, report.exitStatus) << report.standardError;
        EXPECT_NE(std::string::npos, report.standardOutput.find(c.console))
            << report.standardOutput;
        EXPECT_NE(std::string::npos, folder.read("out/report.html").find(c.page));
        std::vector<ReadLayer> layers = testing::readGeoPackage(folder.path() / "out/report.gpkg");
        ASSERT_EQ(ReportLayerNames.size(), layers.size());
        // For the case with neither source the expected id is -1, which GeoPackage reserves for an
        // undefined Cartesian system.
        for (const ReadLayer& layer : layers) EXPECT_EQ(c.srsId, layer.srsId) << layer.name;
    }
}

// The cases can share one folder because each must leave it as it was. Exit status 2 marks a usage
// error, in contrast to the 1 expected for an unreadable crs.wkt.
TEST(ReportGeoPackage, ABadCrsOptionIsAUsageErrorAndWritesNothing) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--crs", "EPSG:99999999"}, "EPSG:99999999 is not a coordinate reference system of the"},
        {{"--crs", "2193"}, "\"2193\" is not of the form EPSG:NNNN"},
        {{"--crs", "EPSG:2193x"}, "is not of the form EPSG:NNNN"},
        {{"--crs", "EPSG:"}, "is not of the form EPSG:NNNN"},
        {{"--crs", ""}, "\"\" is not of the form EPSG:NNNN"},
        {{"--crs"}, "--crs"},
        {{"--projection", "EPSG:2193"}, "--projection"},
        {{"out/"}, "out/"},
    };
    TempFolder folder;
    runExample(folder);
    // Taken after the run of trelvane, so its outputs are part of the state that must not change.
    // Comparing whole maps catches added, removed and altered files alike.
    std::map<std::string, std::string> before = folderBytes(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        testing::ProgramResult report = runReport(folder, c.arguments);
        EXPECT_EQ(2, report.exitStatus);
        EXPECT_EQ("", report.standardOutput);
        EXPECT_NE(std::string::npos, report.standardError.find(c.message)) << report.standardError;
        EXPECT_EQ(before, folderBytes(folder));
    }
    // Help is a success: status 0 and text on standard output, where the failing cases above must
    // print nothing.
    testing::ProgramResult help = runReport(folder, {"--help"});
    EXPECT_EQ(0, help.exitStatus);
    // The option's form once, not once more from its check.
    EXPECT_NE(std::string::npos, help.standardOutput.find("--crs EPSG:NNNN "));
    EXPECT_NE(std::string::npos, help.standardOutput.find("trelvane-report --crs EPSG:2193"));
    EXPECT_EQ(before, folderBytes(folder));
}

// Each case puts a different obstacle at crs.wkt and expects status 1. The lambdas capture
// nothing, which lets them convert to the plain function pointer in Case.
TEST(ReportGeoPackage, AnUnreadableCrsWktIsAnErrorNamingItAndWritesNothing) {
    struct Case {
        const char* name;
        void (*make)(const TempFolder&);
        const char* message;
    } cases[] = {
        {"not a CRS", [](const TempFolder& f) { f.write("crs.wkt", "LOCAL_CRS[nonsense"); },
         "trelvane-report: crs.wkt: not a coordinate reference system in WKT"},
        {"empty", [](const TempFolder& f) { f.write("crs.wkt", "\r\n"); },
         "trelvane-report: crs.wkt: empty"},
        {"a folder", [](const TempFolder& f) { fs::create_directory(f.path() / "crs.wkt"); },
         "trelvane-report: crs.wkt: cannot read it: Is a directory"},
        {"a dangling link",
         [](const TempFolder& f) { fs::create_symlink("nowhere.wkt", f.path() / "crs.wkt"); },
         "trelvane-report: crs.wkt: cannot read it: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        runExampleWithoutCrs(folder);
        c.make(folder);
        // Must follow make, or the obstacle itself would count as a change.
        std::map<std::string, std::string> before = folderBytes(folder);
        testing::ProgramResult report = runReport(folder, {});
        EXPECT_EQ(1, report.exitStatus);
        // Position 0 means that the message opens the error output, with nothing printed before
        // it.
        EXPECT_EQ(0u, report.standardError.find(c.message)) << report.standardError;
        EXPECT_EQ(before, folderBytes(folder));
    }
}

TEST(ReportGeoPackage, AnOldReportGpkgIsReplacedAndAFailedOneLeavesNoFile) {
    TempFolder folder;
    runExample(folder);
    folder.write("out/report.gpkg", "an old file that is no GeoPackage");
    ASSERT_EQ(0, runReport(folder, {}).exitStatus);
    EXPECT_EQ(ReportLayerNames.size(),
              testing::readGeoPackage(folder.path() / "out/report.gpkg").size());

    // A folder where the file should go: the layers cannot be put in place,
    // and since they are written first, the other outputs are not written.
    fs::remove(folder.path() / "out/report.gpkg");
    // The first report wrote these two. If they stayed, a second report that wrote the same bytes
    // again would go unnoticed in the comparison below.
    fs::remove(folder.path() / "out/report.html");
    fs::remove(folder.path() / "out/sections.csv");
    fs::create_directories(folder.path() / "out/report.gpkg/kept");
    std::map<std::string, std::string> before = folderBytes(folder);
    testing::ProgramResult report = runReport(folder, {});
    EXPECT_EQ(1, report.exitStatus);
    EXPECT_EQ(0u, report.standardError.find("trelvane-report: out/report.gpkg: cannot put the "
                                            "written GeoPackage in place"))
        << report.standardError;
    // A temporary GeoPackage left behind would show up here as an extra file.
    EXPECT_EQ(before, folderBytes(folder));
    // The map lists files, so the empty folder needs a check of its own.
    EXPECT_TRUE(fs::is_directory(folder.path() / "out/report.gpkg/kept"));
}

}  // namespace
}  // namespace trelvane
