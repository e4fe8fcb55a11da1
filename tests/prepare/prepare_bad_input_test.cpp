// Bad input to trelvane-prepare, run for real: each case gives its message
// on standard error, its exit status, and leaves the folder as it was.
#include <gtest/gtest.h>

#include <functional>

#include "prepare/prepare_fixture.h"

namespace trelvane::testing {
namespace {

using Args = std::vector<std::string>;

// Both texts are pasted in as they are: properties is the inside of a JSON object without its
// braces, geometry a complete JSON object. The geometry need not be a line; the polygon and
// multi-part cases use this too.
std::string lineFeature(const std::string& properties, const std::string& geometry) {
    return R"({"type": "Feature", "properties": {)" + properties + R"(}, "geometry": )" + geometry +
           "}";
}

// A GeoJSON in the reach's CRS of the features given.
std::string projectedGeoJson(const std::vector<std::string>& features) {
    // The "crs" member is what makes the coordinates count as metres in EPSG:25832. Without it the
    // file is read as WGS 84, which a case below relies on.
    std::string text = R"({"type": "FeatureCollection", "crs": {"type": "name", "properties": )"
                       R"({"name": "urn:ogc:def:crs:EPSG::25832"}}, "features": [)";
    // The comma goes before every feature but the first, since JSON allows none after the last.
    for (std::size_t i = 0; i < features.size(); ++i) text += (i == 0 ? "\n" : ",\n") + features[i];
    return text + "]}\n";
}

const std::string GoodLine = lineFeature(
    R"("name": "XS-A", "code": 1)",
    R"({"type": "LineString", "coordinates": [[500010, 6100020, 16], [500050, 6100020, 10], [500090, 6100020, 16]]})");

// A line at constant y from x = 500010 to 500090 with evenly spaced points whose z alternates
// between 12 and 13. Three points lie at x = 500010, 500050 and 500090 with z 12, 13 and 12.
std::string lineAt(double y, const std::string& properties, int points = 3) {
    std::string coordinates;
    for (int i = 0; i < points; ++i) {
        // With one point the divisor points - 1 would be 0, so that point is simply put at x =
        // 500010.
        coordinates += (i == 0 ? "" : ", ") + std::string("[") +
                       std::to_string(500010 + (points > 1 ? 80.0 * i / (points - 1) : 0.0)) +
                       ", " + std::to_string(y) + ", " + std::to_string(12 + (i % 2)) + "]";
    }
    return lineFeature(properties,
                       R"({"type": "LineString", "coordinates": [)" + coordinates + "]}");
}

struct Case {
    std::string name;
    // Runs after the standard survey and DEM are written, so it can replace them or add files.
    // Null leaves them as they are.
    std::function<void(const TempFolder&)> make;  // beside xs.geojson and dem.tif
    Args arguments;
    // 1 where the files or folders cannot be used, 2 where the command line itself is wrong.
    int exitStatus;
    // A part of standard error that must appear, not the whole of it.
    std::string message;
};

// Has to stay above Cases. That table copies it, directly and through plus(), while it is being
// initialised, and objects of one file are initialised in the order of their definitions. The
// paths are relative because the program runs inside the test's folder.
const Args Plain = {"--survey", "xs.geojson", "--dem", "dem.tif"};

// Options go after the standard survey and DEM. Cases that need another survey file, or leave one
// of the two out, spell out all their arguments instead.
Args plus(Args extra) {
    Args all = Plain;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

// Replaces the standard survey under the same name, so that Plain still fits and the messages
// speak of layer xs.
void survey(const TempFolder& folder, const std::vector<std::string>& features) {
    folder.write("xs.geojson", projectedGeoJson(features));
}

// The expected texts depend on the order of sections and features, which are numbered from 1. In
// the standard survey XS-B, at y 6100040, is section 1 and XS-A, at y 6100020, is section 2.
const Case Cases[] = {
    {"survey GDAL cannot open", [](const TempFolder& f) { f.write("xs.geojson", "not json"); },
     Plain, 1, "trelvane-prepare: xs.geojson: cannot open as a vector file: "},
    {"no such layer", nullptr, plus({"--survey-layer", "rivers"}), 1,
     "trelvane-prepare: xs.geojson: no layer rivers (it has xs)"},
    {"no such field", nullptr, plus({"--section-field", "xs_id"}), 1,
     "xs.geojson, layer xs: no field xs_id (--section-field); its fields are name, number"},
    {"several layers",
     [](const TempFolder& f) {
         // The points layer comes first because addLinesLayer() adds to an existing GeoPackage.
         // The message lists the layers in this order.
         writePointsGpkg((f.path() / "xs.gpkg").string(), valleySections(), ReachEpsg);
         addLinesLayer((f.path() / "xs.gpkg").string(), "lines");
     },
     {"--survey", "xs.gpkg", "--dem", "dem.tif"},
     1,
     "xs.gpkg: 2 layers (points, lines): choose one with --survey-layer"},
    {"polygon",
     [](const TempFolder& f) {
         // The good line in front makes the polygon feature 2, so the message has to name the
         // feature at fault and not just the first one.
         survey(
             f,
             {GoodLine,
              lineFeature(
                  R"("name": "XS-P")",
                  R"({"type": "Polygon", "coordinates": [[[0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 0, 1]]]})")});
     },
     Plain, 1,
     "xs.geojson, layer xs, feature 2 (section id XS-P): a 3D Polygon, not a line or a point"},
    {"line without z",
     [](const TempFolder& f) {
         survey(
             f,
             {lineFeature(
                 R"("name": "XS-F")",
                 R"({"type": "LineString", "coordinates": [[500010, 6100020], [500090, 6100020]]})")});
     },
     Plain, 1, "feature 1 (section id XS-F): the line has no z"},
    {"multi-part line",
     [](const TempFolder& f) {
         survey(
             f,
             {lineFeature(
                 R"("name": "XS-M")",
                 R"({"type": "MultiLineString", "coordinates": [[[500010, 6100020, 1], [500020, 6100020, 1]], [[500030, 6100020, 1], [500040, 6100020, 1]]]})")});
     },
     Plain, 1,
     "feature 1 (section id XS-M): a MultiLineString of 2 parts; a section must be one line"},
    {"points without a section field",
     [](const TempFolder& f) {
         writePointsGpkg((f.path() / "xs.gpkg").string(), valleySections(), ReachEpsg);
     },
     {"--survey", "xs.gpkg", "--dem", "dem.tif"},
     1,
     "xs.gpkg, layer points: the survey is made of points; name the field that groups them into "
     "sections with --section-field"},
    {"point without z",
     [](const TempFolder& f) { f.write("xs.csv", "xs,x,y\na,500010,6100020\na,500020,6100020\n"); },
     {"--survey", "xs.csv", "--section-field", "xs", "--dem", "dem.tif"},
     1,
     "xs.csv, layer xs, feature 1 (section id a): the point has no z"},
    {"section of one point",
     [](const TempFolder& f) {
         // Section a has the two points it needs, so only b, the second section, is too short.
         f.write("xs.csv",
                 "xs,x,y,z\na,500010,6100020,5\na,500020,6100020,5\nb,500010,6100030,5\n");
     },
     {"--survey", "xs.csv", "--section-field", "xs", "--dem", "dem.tif"},
     1,
     "xs.csv, layer xs, section 2 (id b): 1 surveyed point(s); a section needs at least 2"},
    {"more than 500 surveyed points that thinning cannot bring to 500",
     [](const TempFolder& f) { survey(f, {lineAt(6100020, R"("name": "XS-L")", 501)}); }, Plain, 1,
     "section 1 (id XS-L): 501 surveyed points; thinned within 0.010 m (--thin) it keeps 501, "
     "more than the 500 that the run takes: give a larger --thin"},
    {"more than 2000 sections",
     [](const TempFolder& f) {
         std::vector<std::string> features;
         // One more than the limit. Steps of 0.025 m spread the lines over 50 m, from y 6100001 to
         // 6100051, with two points each to keep the file small.
         for (int i = 0; i < 2001; ++i)
             features.push_back(lineAt(6100001 + i * 0.025, R"("name": "s")", 2));
         survey(f, features);
     },
     Plain, 1, "xs.geojson, layer xs: 2001 sections; at most 2000 are taken"},
    {"section ids that repeat",
     [](const TempFolder& f) {
         // The repeated id is on features 1 and 3 with another between them, so comparing
         // neighbours alone would not find it.
         survey(f, {lineAt(6100020, R"("code": "a")"), lineAt(6100030, R"("code": "b")"),
                    lineAt(6100040, R"("code": "a")")});
     },
     plus({"--section-field", "code"}), 1,
     "xs.geojson, layer xs: section id a repeats (features 1 and 3)"},
    {"a cut line missing",
     [](const TempFolder& f) {
         survey(f, {lineAt(6100020, R"("code": "a")"), lineAt(6100030, R"("code": "b")")});
         // Holds a line for section a only, which leaves section b without one.
         f.write("cuts.geojson", projectedGeoJson({lineAt(6100021, R"("code": "a")")}));
     },
     plus({"--section-field", "code", "--cut-lines", "cuts.geojson"}), 1,
     "cuts.geojson, layer cuts: no cut line for section 2 (id b)"},
    {"a cut line of one point",
     [](const TempFolder& f) {
         survey(f, {lineAt(6100020, R"("code": "a")")});
         // The survey line for the same id is good; only the cut line is cut down to one point.
         f.write("cuts.geojson", projectedGeoJson({lineAt(6100021, R"("code": "a")", 1)}));
     },
     plus({"--section-field", "code", "--cut-lines", "cuts.geojson"}), 1,
     "cuts.geojson, layer cuts: the cut line for section 1 (id a) has fewer than 2 points"},
    {"a surveyed line leaving the raster", nullptr, plus({"--extend", "12.5"}), 1,
     "dem.tif: the DEM line of section 1 (id XS-B) leaves the raster by up to 2.500 m (first "
     "outside at station 0.000, x 499997.500, y 6100040.000)"},
    {"a cut line leaving the raster",
     [](const TempFolder& f) {
         // The lines start at x = 500010, so extending by 12.5 m takes them to 499997.5, which is
         // 2.5 m beyond the raster's edge at x = 500000. The same --extend takes the surveyed line
         // out in the case above.
         f.write("cuts.geojson", projectedGeoJson({lineAt(6100040, R"("name": "XS-B")"),
                                                   lineAt(6100020, R"("name": "XS-A")")}));
     },
     plus({"--cut-lines", "cuts.geojson", "--section-field", "name", "--extend", "12.5"}), 1,
     "dem.tif: the cut line of section 1 (id XS-B) leaves the raster by up to 2.500 m"},
    {"the CRS assumed for a DEM without one, said also when prepare then fails",
     [](const TempFolder& f) { writeValleyDem((f.path() / "dem.tif").string(), 0); },
     plus({"--extend", "12.5"}), 1,
     "trelvane-prepare: warning: the DEM has no CRS: it is taken to be the survey's, ETRS89 / UTM "
     "zone 32N (EPSG:25832)\ntrelvane-prepare: dem.tif: the DEM line of section 1 (id XS-B) "
     "leaves the raster"},
    {"an extend table naming no section",
     [](const TempFolder& f) { f.write("extend.csv", "XS-A,2\nXS-Q,3\n"); },
     plus({"--extend-table", "extend.csv"}), 1,
     "trelvane-prepare: extend.csv: section id XS-Q is the id of no section of the survey"},
    {"an extend table with a decimal comma",
     [](const TempFolder& f) { f.write("extend.csv", "section,extend\nXS-A,\"2,5\"\n"); },
     plus({"--extend-table", "extend.csv"}), 1,
     "trelvane-prepare: extend.csv, line 2: 2,5 is not a number of metres; use a point (2.5)"},
    {"a survey file that is not there",
     nullptr,
     {"--survey", "xs.gpkg", "--dem", "dem.tif"},
     1,
     "trelvane-prepare: xs.gpkg: cannot open as a vector file: no such file"},
    {"a DEM file that is not there",
     nullptr,
     {"--survey", "xs.geojson", "--dem", "dem.tiff"},
     1,
     "trelvane-prepare: dem.tiff: cannot open as a raster: no such file"},
    {"a nodata cell",
     [](const TempFolder& f) {
         TestRaster raster = valleyRaster();
         // Declares -1 to be the nodata value, which the level function below then returns for the
         // hole.
         raster.noData = -1;
         writeRasterAtCentres((f.path() / "dem.tif").string(), raster, [](double x, double y) {
             // The limit on y keeps the hole away from section 1 at y 6100040, so that section 2
             // is the one reported. Its line starts at x = 500010, hence station 50 at x = 500060.
             return x > 500060 && x < 500061 && y < 6100030 ? -1 : 16.0;
         });
     },
     Plain, 1,
     "dem.tif: section 2 (id XS-A) samples a nodata cell at station 50.000, x 500060.000, y "
     "6100020.000 (--skip-nodata leaves such points out)"},
    {"no band 2", nullptr, plus({"--band", "2"}), 1, "dem.tif: raster has no band 2 (it has 1)"},
    {"a DEM that is no raster", [](const TempFolder& f) { f.write("dem.tif", "not a raster"); },
     Plain, 1, "trelvane-prepare: dem.tif: "},
    {"a DEM in degrees",
     [](const TempFolder& f) { writeValleyDem((f.path() / "dem.tif").string(), 4326); }, Plain, 1,
     "the coordinates would be written in WGS 84 (EPSG:4326), whose plan units are degrees"},
    {"a spacing too fine for 500 points", nullptr, plus({"--spacing", "0.1"}), 1,
     "section 1 (id XS-B): a spacing of 0.100 m gives 801 DEM points along its DEM line of 80.000 "
     "m, more than 500"},
    {"a GeoJSON in metres without its CRS",
     [](const TempFolder& f) {
         // The same good line as elsewhere, wrapped without the "crs" member, so only the missing
         // CRS can be at fault.
         f.write("xs.geojson", R"({"type": "FeatureCollection", "features": [)" + GoodLine + "]}");
     },
     Plain, 1, "a GeoJSON file without a \"crs\" member is read as WGS 84"},
    {"an output folder in a missing folder", nullptr, plus({"--out", "no/river"}), 1,
     "no/river: the output folder's parent no does not exist"},
    {"no --survey", nullptr, {"--dem", "dem.tif"}, 2, "--survey is required"},
    {"a negative spacing", nullptr, plus({"--spacing", "-1"}), 2, "--spacing: -1 is not above 0"},
    {"a decimal comma", nullptr, plus({"--spacing", "0,5"}), 2,
     "--spacing: 0,5 is not a number; use a point (0.5)"},
    {"a band that is no count", nullptr, plus({"--band", "one"}), 2,
     "--band: one is not a whole number"},
    {"an unknown option", nullptr, plus({"--dem-band", "1"}), 2, "unknown option --dem-band"},
    {"a mistyped option named before the missing one",
     nullptr,
     {"--servey", "xs.geojson", "--dem", "dem.tif"},
     2,
     "trelvane-prepare: unknown option --servey; did you mean --survey?\nRun with --help"},
};

TEST(PrepareBadInput, EachGivesItsMessageAndStatusAndChangesNothing) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // The standard files come first, as the case's own step may overwrite them.
        writeLinesGeoJson((folder.path() / "xs.geojson").string(), valleySections(), ReachEpsg);
        writeValleyDem((folder.path() / "dem.tif").string());
        // Calling an empty std::function would throw, so cases without a step of their own are
        // skipped here.
        if (c.make) c.make(folder);
        // Taken after the case has made its files, so that any difference found later comes from
        // the program.
        std::vector<std::string> before = folderSnapshot(folder.path());
        ProgramResult result = runPrepareProgram(c.arguments, folder.path());
        EXPECT_EQ(c.exitStatus, result.exitStatus);
        EXPECT_NE(std::string::npos, result.standardError.find(c.message)) << result.standardError;
        // A search backwards from position 0 can match only at the very start. It holds each run
        // to the program's name in front, also where the expected text is from the middle of a
        // message.
        EXPECT_EQ(0u, result.standardError.rfind("trelvane-prepare: ", 0)) << result.standardError;
        // A failed run must leave no output behind, not even a part of it, and must not touch its
        // inputs.
        EXPECT_EQ(before, folderSnapshot(folder.path()));
    }
}

}  // namespace
}  // namespace trelvane::testing
