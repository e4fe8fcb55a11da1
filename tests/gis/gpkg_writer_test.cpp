/*
 * Writes GeoPackages into temporary folders and reads them back with GDAL and with plain SQL, to
 * hold the writer to exact values, whole files and clean failures. The sample layers cover the
 * geometry and attribute kinds; indexedLayers is built for the spatial index, where a file indexed
 * by GDAL is the measure for one indexed by the writer. The last tests use GeoPackageWriter in two
 * steps, made from schemas first and given its layers later, and compare the outcome with the
 * single call writeGeoPackage. After success or failure the folder listing has to show that no
 * temporary file stays behind.
 */
#include "gis/gpkg_writer.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "gis/crs_definition.h"
#include "gis/gis_error.h"
#include "gis/gpkg_reading.h"
#include "parallel/made_ahead.h"
#include "support/program_run.h"

namespace trelvane::gis {
namespace {

using testing::queryRows;
using testing::readGeoPackage;
using testing::TempFolder;

// Two layers that hold every geometry and attribute type, a null of each
// type, a feature without geometry, and reals that need all their digits.
std::vector<VectorLayer> sampleLayers() {
    // A feature's values follow this order by position, so fields and values have to be changed
    // together.
    std::vector<AttributeField> fields = {{"section", AttributeType::integer},
                                          {"level", AttributeType::real},
                                          {"note", AttributeType::text}};
    // The values sit at the edges of their types: -3000000000 does not fit 32 bits, 5e-324 is the
    // smallest double above 0, and monostate stands for null. The second line has no vertices and
    // must come back as a feature all the same.
    std::vector<VectorFeature> lines = {
        {{{548654.835, 6172843.391, 19.859}, {548651.488, 6172842.919, 0.1 + 0.2}},
         {int64_t{12}, -0.450504006433819, std::string("negative offset; \"quoted\"")}},
        {{}, {int64_t{-3000000000}, std::monostate{}, std::string("no geometry")}},
        {{{0, 0, -0.0}, {1, 1, 1e-300}, {2, 0, 1e300}},
         {std::monostate{}, 5e-324, std::monostate{}}},
    };
    // The empty text has to come back as an empty text and not as a null.
    std::vector<VectorFeature> points = {{{{1.5, -2.5, 3.25}}, {int64_t{1}, 16.31, std::string()}}};
    return {layerOf("profiles", GeometryKind::lineStringZ, fields, lines),
            layerOf("thalweg_points", GeometryKind::pointZ, fields, points)};
}

// Exact comparison, without tolerance. EXPECT_EQ takes -0.0 and 0.0 for equal, so the sign of a
// zero is not tested here; queryRows shows it.
void expectSameVertices(const std::vector<Vertex>& expected, const std::vector<Vertex>& got) {
    // The ASSERT leaves only this function, before the loop would index past the shorter list; the
    // calling test goes on.
    ASSERT_EQ(expected.size(), got.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_EQ(expected[i].x, got[i].x);
        EXPECT_EQ(expected[i].y, got[i].y);
        EXPECT_EQ(expected[i].z, got[i].z);
    }
}

// The page size of an SQLite file, from its header: two bytes big-endian at
// offset 16, 1 standing for 65536.
unsigned pageBytesOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Eighteen bytes reach just to offset 17. They start as zeros, so a file that cannot be read
    // gives 0, which matches no expected size.
    unsigned char header[18] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    // 4096 is stored as 16 and 0: 16 * 256 + 0. 65536 does not fit two bytes, which is why it is
    // stored as 1.
    unsigned bytes = header[16] * 256u + header[17];
    return bytes == 1 ? 65536 : bytes;
}

TEST(GeoPackageWriter, LayersReadBackWithTheirGeometryAttributesAndCrs) {
    // With and without a CRS, projected and geographic, both page sizes, and the two layers one
    // after the other or side by side. Whatever the options, the content read back has to be the
    // same.
    struct Case {
        const char* crs;  // "" for none
        bool largePages;
        unsigned pageBytes;
        bool beside;  // the points written beside the lines, which are more
    } cases[] = {{"", false, 4096, false},
                 {"EPSG:2193", true, 65536, false},
                 {"EPSG:4326", false, 4096, false},
                 {"EPSG:2193", false, 4096, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("CRS ") + c.crs + (c.largePages ? ", large pages" : "") +
                     (c.beside ? ", side by side" : ""));
        TempFolder folder;
        std::string path = (folder.path() / "layers.gpkg").string();
        std::string wkt = *c.crs == '\0' ? "" : crsFromUserInput(c.crs).wkt;
        std::vector<VectorLayer> layers = sampleLayers();
        // The flag belongs to the second layer and refers to the one before it: one point is
        // written beside three lines.
        layers[1].besidePrevious = c.beside;
        writeGeoPackage(path, layers, wkt, {}, {.largePages = c.largePages});
        // The listing has just the one name, so neither a temporary file nor a journal of SQLite
        // is left.
        EXPECT_EQ(std::vector<std::string>{"layers.gpkg"}, folder.files());
        EXPECT_EQ(c.pageBytes, pageBytesOf(path));

        std::vector<testing::ReadLayer> read = readGeoPackage(path);
        // The size is asserted because read[0] and read[1] are used without further checks.
        ASSERT_EQ(2u, read.size());
        EXPECT_EQ("3D Line String", read[0].geometryType);
        EXPECT_EQ("3D Point", read[1].geometryType);
        for (std::size_t l = 0; l < 2; ++l) {
            SCOPED_TRACE(layers[l].name);
            EXPECT_EQ(layers[l].name, read[l].name);
            // Without a CRS the file has to say so with -1, the undefined Cartesian system, and
            // not leave the layer without an entry.
            if (*c.crs == '\0') {
                EXPECT_EQ(-1, read[l].srsId);
                EXPECT_EQ("Undefined Cartesian SRS", read[l].crsName);
            } else {
                // Dropping the five characters of "EPSG:" leaves the number, 2193 from EPSG:2193,
                // which is both the id in the file and the code of the CRS.
                EXPECT_EQ(std::stoi(std::string(c.crs).substr(5)), read[l].srsId);
                EXPECT_EQ(std::string(c.crs).substr(5), read[l].crsEpsgCode);
            }
            EXPECT_EQ((std::vector<std::string>{"section", "level", "note"}), read[l].fieldNames);
            EXPECT_EQ((std::vector<AttributeType>{AttributeType::integer, AttributeType::real,
                                                  AttributeType::text}),
                      read[l].fieldTypes);
            ASSERT_EQ(layers[l].featureCount, read[l].features.size());
            for (std::size_t i = 0; i < layers[l].featureCount; ++i) {
                SCOPED_TRACE("feature " + std::to_string(i));
                // A layer hands out its features by index, so the expected one is fetched again
                // here after the writing.
                VectorFeature written = layers[l].feature(i);
                expectSameVertices(written.vertices, read[l].features[i].vertices);
                // Comparing variants compares their types as well: an integer 1 that came back as
                // the real 1.0 would fail.
                for (std::size_t k = 0; k < 3; ++k)
                    EXPECT_EQ(written.values[k],
                              read[l].features[i].values[layers[l].fields[k].name])
                        << layers[l].fields[k].name;
            }
        }
    }
}

TEST(GeoPackageWriter, APolygonIsItsVerticesClosedOnce) {
    // The first vertex is added at the end unless the last one equals it in x, y and z. An open
    // ring of three vertices becomes four, a closed one of four stays four, and a ring that ends
    // over its start but at level 5 in place of 1 still gets its closing vertex.
    struct Case {
        const char* name;
        std::vector<Vertex> given;
        std::vector<Vertex> ring;
    } cases[] = {
        {"open", {{0, 0, 1}, {4, 0, 2}, {4, 3, 3}}, {{0, 0, 1}, {4, 0, 2}, {4, 3, 3}, {0, 0, 1}}},
        {"closed",
         {{0, 0, 1}, {4, 0, 2}, {4, 3, 3}, {0, 0, 1}},
         {{0, 0, 1}, {4, 0, 2}, {4, 3, 3}, {0, 0, 1}}},
        {"closed in plan but not in level",
         {{0, 0, 1}, {4, 0, 2}, {0, 0, 5}},
         {{0, 0, 1}, {4, 0, 2}, {0, 0, 5}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string path = (folder.path() / "areas.gpkg").string();
        // No fields and therefore no values: a layer of bare geometry has to be writable too.
        writeGeoPackage(path, {layerOf("areas", GeometryKind::polygonZ, {}, {{c.given, {}}})}, "");
        std::vector<testing::ReadLayer> layers = readGeoPackage(path);
        ASSERT_EQ(1u, layers.size());
        EXPECT_EQ("3D Polygon", layers[0].geometryType);
        ASSERT_EQ(1u, layers[0].features.size());
        expectSameVertices(c.ring, layers[0].features[0].vertices);
    }
}

TEST(GeoPackageWriter, AnExistingFileIsReplacedWhole) {
    TempFolder folder;
    std::string path = (folder.path() / "report.gpkg").string();
    // The old content is not a database, so a writer that tried to open and extend it would fail
    // here.
    folder.write("report.gpkg", "not a GeoPackage at all");
    writeGeoPackage(path, sampleLayers(), "");
    // A second write with one other layer: the driver would add it to the
    // old file; the writer leaves only the new one.
    std::vector<VectorLayer> other = {
        layerOf("slots", GeometryKind::lineStringZ, {}, {{{{0, 0, 0}, {1, 0, 0}}, {}}})};
    writeGeoPackage(path, other, "");
    std::vector<testing::ReadLayer> read = readGeoPackage(path);
    // One layer alone shows that profiles and thalweg_points went with the file they were in.
    ASSERT_EQ(1u, read.size());
    EXPECT_EQ("slots", read[0].name);
    EXPECT_EQ(1u, read[0].features.size());
    EXPECT_EQ(std::vector<std::string>{"report.gpkg"}, folder.files());
}

TEST(GeoPackageWriter, AFailureLeavesThePathAsItWasAndNoOtherFile) {
    // A good layer stands in front of the bad one, so the fault lies in the second layer and the
    // file must still not appear. The bad layer has a single integer field, section, which the
    // cases below fill rightly or wrongly.
    auto withFeature = [](GeometryKind kind, VectorFeature feature) {
        return std::vector<VectorLayer>{
            layerOf("good", GeometryKind::pointZ, {}, {{{{0, 0, 0}}, {}}}),
            layerOf("bad", kind, {{"section", AttributeType::integer}}, {std::move(feature)})};
    };
    // The messages name the layer and count features from 1. The NaN of the last case is in the
    // first vertex and is refused when the writer makes the index itself; indexedLayers has one in
    // a later vertex, which the same option accepts.
    struct Case {
        const char* name;
        std::vector<VectorLayer> layers;
        std::string crsWkt;
        const char* message;
        GeoPackageOptions options = {};
    } cases[] = {
        {"a real in an integer field", withFeature(GeometryKind::pointZ, {{{0, 0, 0}}, {2.5}}), "",
         "layer bad, feature 1: the value of section is of another type"},
        {"a value missing", withFeature(GeometryKind::pointZ, {{{0, 0, 0}}, {}}), "",
         "layer bad, feature 1: 0 values for 1 fields"},
        {"a line of one vertex",
         withFeature(GeometryKind::lineStringZ, {{{0, 0, 0}}, {int64_t{1}}}), "",
         "layer bad, feature 1: 1 vertices for its geometry"},
        {"a point of two vertices",
         withFeature(GeometryKind::pointZ, {{{0, 0, 0}, {1, 1, 1}}, {int64_t{1}}}), "",
         "layer bad, feature 1: 2 vertices for its geometry"},
        {"a CRS that is not WKT", sampleLayers(), "PROJCRS[nonsense", "not a valid WKT"},
        {"a line from a vertex that is not a number, indexed by the writer",
         withFeature(GeometryKind::lineStringZ, {{{std::nan(""), 0, 0}, {1, 1, 1}}, {int64_t{1}}}),
         "",
         "layer bad, feature 1: a coordinate that is not finite",
         {.indexFromVertices = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // An earlier file is in place, so that a writer which cleared the path before it was done
        // would be caught.
        folder.write("report.gpkg", "the previous file");
        std::string path = (folder.path() / "report.gpkg").string();
        try {
            writeGeoPackage(path, c.layers, c.crsWkt, {}, c.options);
            ADD_FAILURE() << "no error";
        } catch (const GisError& error) {
            std::string message = error.what();
            // The message starts with the path asked for, not with the temporary name the writer
            // works under.
            EXPECT_EQ(0u, message.find(path + ": ")) << message;
            // Searched for and not compared whole, since some messages have more text around these
            // words.
            EXPECT_NE(std::string::npos, message.find(c.message)) << message;
        }
        // Both checks are needed: the first finds a temporary file left over, the second a changed
        // original.
        EXPECT_EQ(std::vector<std::string>{"report.gpkg"}, folder.files());
        EXPECT_EQ("the previous file", folder.read("report.gpkg"));
    }
}

TEST(GeoPackageWriter, StylesAreEachLayersDefaultInTheSchemaQgisReads) {
    TempFolder folder;
    std::string path = (folder.path() / "layers.gpkg").string();
    // Both kinds of quotes, a line break and letters outside ASCII, all of which must pass through
    // the SQL and the file unchanged.
    std::string qml =
        "<!DOCTYPE qgis PUBLIC 'http://mrcc.com/qgis.dtd' 'SYSTEM'>\n<qgis "
        "version=\"3.22.16-Białowieża\"><renderer-v2 type=\"singleSymbol\"/></qgis>\n";
    // The styles are given in the reverse order of the layers. The rows follow the order of the
    // styles, and each has to name its own layer.
    writeGeoPackage(path, sampleLayers(), "",
                    {{"thalweg_points", qml}, {"profiles", qml + "<!-- second -->"}});
    std::vector<testing::StyleRow> rows = testing::readLayerStyles(path);
    ASSERT_EQ(2u, rows.size());
    const char* layers[] = {"thalweg_points", "profiles"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(layers[i]);
        // A copy, because looking up a column and erasing it change the row.
        testing::StyleRow row = rows[i];
        // The time differs from run to run, so it is only checked to be there and then taken out.
        // If the column were null the lookup would insert "" and the check would fail.
        EXPECT_NE("", row["update_time"]);
        row.erase("update_time");
        // The empty texts are part of the test: readLayerStyles leaves null columns out, so a null
        // in styleSLD would not equal this row.
        EXPECT_EQ((testing::StyleRow{{"f_table_catalog", ""},
                                     {"f_table_schema", ""},
                                     {"f_table_name", layers[i]},
                                     {"f_geometry_column", "geom"},
                                     {"styleName", layers[i]},
                                     {"styleQML", i == 0 ? qml : qml + "<!-- second -->"},
                                     {"styleSLD", ""},
                                     {"useAsDefault", "1"},
                                     {"description", "trelvane-report"}}),
                  row);
    }
    // The layers themselves are what they are without styles.
    TempFolder plain;
    std::string plainPath = (plain.path() / "layers.gpkg").string();
    writeGeoPackage(plainPath, sampleLayers(), "");
    // Without styles the table is not there or has no rows; an empty list stands for both.
    EXPECT_TRUE(testing::readLayerStyles(plainPath).empty());
    // readGeoPackage skips the styles table, so the two counts have to agree.
    EXPECT_EQ(readGeoPackage(plainPath).size(), readGeoPackage(path).size());
}

TEST(GeoPackageWriter, AStyleOfALayerNotWrittenIsAFailureThatLeavesNoFile) {
    TempFolder folder;
    std::string path = (folder.path() / "layers.gpkg").string();
    try {
        // sampleLayers has no layer slots, so the style would refer to nothing.
        writeGeoPackage(path, sampleLayers(), "", {{"slots", "<qgis/>"}});
        ADD_FAILURE() << "no error";
    } catch (const GisError& error) {
        EXPECT_EQ(path + ": a style for layer slots, which is not written", error.what());
    }
    // The layers themselves were valid, yet no file may remain, under the final name or a
    // temporary one.
    EXPECT_TRUE(folder.files().empty());
}

TEST(GeoPackageWriter, APathThatCannotTakeTheFileGivesAnErrorAndLeavesNothing) {
    TempFolder folder;
    // A folder that is not empty stands where the file should go, so it can be neither replaced
    // nor overwritten. In the other case the parent folder does not exist.
    std::filesystem::create_directories(folder.path() / "taken" / "report.gpkg" / "inside");
    struct Case {
        std::string path;
    } cases[] = {{(folder.path() / "missing" / "report.gpkg").string()},
                 {(folder.path() / "taken" / "report.gpkg").string()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_THROW(writeGeoPackage(c.path, sampleLayers(), ""), GisError);
    }
    // The folder taken is there, so the listing has to hold files alone; the folders are checked
    // on their own below.
    EXPECT_TRUE(folder.files().empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "taken" / "report.gpkg" / "inside"));
    // The writer must not create a parent folder to make the path work.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

// Layers of each geometry kind for the spatial index, some written beside
// others: features without geometry, an empty layer, coordinates that need
// all their digits or that the R-tree's floats round, a negative zero, one
// that is not a number, and points enough for an R-tree of three levels.
std::vector<VectorLayer> indexedLayers() {
    std::vector<AttributeField> fields = {{"n", AttributeType::integer}};
    std::vector<VectorFeature> lines = {
        {{{548654.835, 6172843.391, 19.859}, {548651.488, 6172842.919, 0.3}}, {int64_t{1}}},
        {{}, {int64_t{2}}},
        {{{-0.0, 5, 0}, {0.0, 1, 0}}, {int64_t{3}}},
        {{{0.1, 0.2, 0}, {0.3, std::nan(""), 1}, {0.7, 0.6, 2}}, {int64_t{4}}},
    };
    // Both rings are left open, so the writer has to close them while it takes their extent.
    std::vector<VectorFeature> areas = {
        {{{10, 10, 1}, {20, 10, 1}, {20, 25, 2}, {12, 18, 0}}, {int64_t{1}}},
        {{{-5, -5, 0}, {-1, -5, 0}, {-1, -2, 0}}, {int64_t{2}}},
    };
    std::vector<VectorFeature> points = {{{{1.5, -2.5, 3.25}}, {int64_t{1}}},
                                         {{}, {int64_t{2}}},
                                         {{{548629.42, 6172839.91, 16.31}}, {int64_t{3}}}};
    // A grid of 60 columns 0.37 apart and 50 rows 1.11 apart: i = 61 is column 1 of row 1. i / 60
    // has to stay an integer division, or the rows would slope. Three points precede the grid, so
    // n starts at 4 and ends at 3003.
    for (int i = 0; i < 3000; ++i)
        points.push_back({{{1500000.123 + (i % 60) * 0.37, 5190000.456 + (i / 60) * 1.11, 0}},
                          {int64_t{i + 4}}});
    std::vector<VectorLayer> layers = {
        layerOf("lines", GeometryKind::lineStringZ, fields, lines),
        layerOf("areas", GeometryKind::polygonZ, fields, areas),
        layerOf("points", GeometryKind::pointZ, fields, points),
        layerOf("empty", GeometryKind::lineStringZ, fields, {}),
    };
    // Only the areas are written beside the layer before them, the lines; the points and the empty
    // layer are written in turn.
    layers[1].besidePrevious = true;
    return layers;
}

// The order is that of indexedLayers, and featuresInRectangles numbers its results by it.
const char* const IndexedLayerNames[] = {"lines", "areas", "points", "empty"};

// What makes a layer's spatial index, in SQLite's own tables, and the
// feature counts, which the writer's SQL must leave as GDAL keeps them. The
// R-trees differ in their nodes alone, which SQLite finds sound.
void expectSameIndexes(const std::string& gdalBuilt, const std::string& writerBuilt) {
    for (const char* name : IndexedLayerNames) {
        SCOPED_TRACE(name);
        // An R-tree is named after its table and geometry column, as in rtree_lines_geom.
        std::string table = std::string("rtree_") + name + "_geom";
        // Sorted by id, because two sound trees may hold the same entries in different nodes. The
        // empty layer gives no rows on either side.
        std::string rows = "SELECT id, minx, maxx, miny, maxy FROM " + table + " ORDER BY id";
        EXPECT_EQ(queryRows(gdalBuilt, rows), queryRows(writerBuilt, rows));
        // rtreecheck answers with the single word ok when the tree is consistent, or else with a
        // list of what is wrong.
        std::vector<std::vector<std::string>> ok = {{"ok"}};
        // Equal entries do not prove a sound tree, since a node could have bounds that miss its
        // children and searches would then skip them.
        EXPECT_EQ(ok, queryRows(writerBuilt, "SELECT rtreecheck('" + table + "')"));
    }
    for (const char* sql :
         {"SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name LIKE 'rtree%' "
          "ORDER BY name",
          "SELECT table_name, column_name, extension_name, definition, scope FROM gpkg_extensions "
          "ORDER BY table_name",
          "SELECT table_name, feature_count FROM gpkg_ogr_contents ORDER BY table_name"})
        EXPECT_EQ(queryRows(gdalBuilt, sql), queryRows(writerBuilt, sql)) << sql;
}

// The features of each layer that GDAL finds in each rectangle, through the
// index, which it must take for one.
std::vector<std::set<GIntBig>> featuresInRectangles(const std::string& path) {
    const double rectangles[][4] = {{-10, -10, 30, 30},   {548650, 6172842, 548655, 6172844},
                                    {0, 0, 0.2, 0.3},     {-0.5, 0.5, 0, 1},
                                    {100, 100, 200, 200}, {1500005, 5190010, 1500012.5, 5190030}};
    // Open needs GDAL's drivers to be registered, which queryRows has seen to by the time the test
    // comes here.
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR));
    std::vector<std::set<GIntBig>> found;
    for (const char* name : IndexedLayerNames) {
        OGRLayer* layer = dataset->GetLayerByName(name);
        // Without this check a layer with an unrecognised index would pass, as GDAL would scan all
        // the features and find the same ones.
        EXPECT_TRUE(layer->TestCapability(OLCFastSpatialFilter)) << name;
        for (const auto& r : rectangles) {
            layer->SetSpatialFilterRect(r[0], r[1], r[2], r[3]);
            // A set is added even when nothing is found, so the places are fixed: layer l and
            // rectangle r are at 6 * l + r. The reference is used only until the next set is
            // added, which may move the earlier ones.
            std::set<GIntBig>& ids = found.emplace_back();
            for (const OGRFeatureUniquePtr& feature : *layer) ids.insert(feature->GetFID());
        }
    }
    return found;
}

// Edits through GDAL that each of the index's triggers follows: a geometry
// moved, one given, one taken away, a feature deleted, one added, a feature
// id changed.
void editThroughGdal(const std::string& path) {
    // Opened for update by GDAL alone; the writer has no part in these changes, so only the
    // triggers in the file can keep its index in step.
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
    ASSERT_TRUE(dataset);
    OGRLayer& lines = *dataset->GetLayerByName("lines");
    // Gives the line new vertices, or takes its geometry away when there are none. SetFeature
    // writes the row back under the same id.
    auto setLine = [&lines](GIntBig fid, std::vector<Vertex> vertices) {
        OGRFeatureUniquePtr feature(lines.GetFeature(fid));
        ASSERT_TRUE(feature);
        if (vertices.empty()) {
            feature->SetGeomFieldDirectly(0, nullptr);
        } else {
            auto line = std::make_unique<OGRLineString>();
            for (const Vertex& v : vertices) line->addPoint(v.x, v.y, v.z);
            // The feature takes ownership of the geometry, hence release.
            feature->SetGeomFieldDirectly(0, line.release());
        }
        EXPECT_EQ(OGRERR_NONE, lines.SetFeature(feature.get()));
    };
    setLine(1, {{100, 100, 0}, {101, 102, 0}});
    setLine(2, {{-3, 4, 0}, {-2, 7, 0}});
    setLine(4, {});
    // Area 2 goes, so the first rectangle finds area 1 alone afterwards.
    EXPECT_EQ(OGRERR_NONE, dataset->GetLayerByName("areas")->DeleteFeature(2));
    OGRLayer& points = *dataset->GetLayerByName("points");
    OGRFeatureUniquePtr added(OGRFeature::CreateFeature(points.GetLayerDefn()));
    // The feature takes over the new point and frees it.
    added->SetGeometryDirectly(new OGRPoint(150, 150, 1));
    EXPECT_EQ(OGRERR_NONE, points.CreateFeature(added.get()));
    dataset->ReleaseResultSet(
        dataset->ExecuteSQL("UPDATE points SET fid = 10 WHERE fid = 3", nullptr, nullptr));
}

TEST(GeoPackageWriter, ItsOwnSpatialIndexIsTheOneGdalBuildsAndFollowsLaterEdits) {
    TempFolder folder;
    std::string gdalBuilt = (folder.path() / "gdal.gpkg").string();
    std::string writerBuilt = (folder.path() / "writer.gpkg").string();
    // The default options leave the index to GDAL, which makes this file the measure for the
    // other.
    writeGeoPackage(gdalBuilt, indexedLayers(), "");
    // The count that follows is 3 lines, 2 areas and 3002 of the 3003 points. UNION ALL is needed
    // because the same ids occur in several layers and UNION would merge them.
    writeGeoPackage(writerBuilt, indexedLayers(), "", {}, {.indexFromVertices = true});
    // Lines 1, 3 and 4, both areas and every point but the second.
    EXPECT_EQ(3007u, queryRows(writerBuilt,
                               "SELECT id FROM rtree_lines_geom UNION ALL SELECT id FROM "
                               "rtree_areas_geom UNION ALL SELECT id FROM "
                               "rtree_points_geom")
                         .size());
    expectSameIndexes(gdalBuilt, writerBuilt);
    std::vector<std::set<GIntBig>> found = featuresInRectangles(gdalBuilt);
    // Equal answers from both files could still be equally wrong, so one set is also compared with
    // ids known by hand.
    EXPECT_EQ(found, featuresInRectangles(writerBuilt));
    EXPECT_EQ((std::set<GIntBig>{1, 2}), found[6]);  // the areas in the first rectangle

    // The same edits go to both files. An index that was right when written but had faulty
    // triggers would differ only after this.
    editThroughGdal(gdalBuilt);
    editThroughGdal(writerBuilt);
    expectSameIndexes(gdalBuilt, writerBuilt);
    found = featuresInRectangles(gdalBuilt);
    EXPECT_EQ(found, featuresInRectangles(writerBuilt));
    EXPECT_EQ((std::set<GIntBig>{1}), found[6]);
    EXPECT_EQ((std::set<GIntBig>{1}), found[4]);  // the moved line, from (100, 100)
}

// The layers without their features: what a writer has to know before there is any data to write.
std::vector<LayerSchema> schemasOf(const std::vector<VectorLayer>& layers) {
    std::vector<LayerSchema> schemas;
    for (const VectorLayer& layer : layers) schemas.push_back(schemaOf(layer));
    return schemas;
}

TEST(GeoPackageWriter, MadeOnOneThreadAndFilledOnAnotherItWritesTheFileOfTheOneCall) {
    TempFolder folder;
    std::string whole = (folder.path() / "whole.gpkg").string();
    std::string staged = (folder.path() / "staged.gpkg").string();
    std::string wkt = crsFromUserInput("EPSG:2193").wkt;
    std::vector<LayerStyle> styles = {{"areas", "<qgis/>"}};
    // Both options off, then both on. The second round finds the two files of the first in place,
    // so each way of writing has to replace its own.
    for (GeoPackageOptions options : {GeoPackageOptions{}, GeoPackageOptions{true, true}}) {
        SCOPED_TRACE(options.indexFromVertices ? "indexed by the writer" : "indexed by GDAL");
        writeGeoPackage(whole, indexedLayers(), wkt, styles, options);
        // The lambda holds references to staged, wkt and options; they are declared before ahead
        // and so outlive it.
        MadeAhead<GeoPackageWriter> ahead(
            [&] {
                return std::make_unique<GeoPackageWriter>(staged, schemasOf(indexedLayers()), wkt,
                                                          options);
            },
            true, "test-gpkg");
        // take hands over the finished writer, or throws what its making threw; write then fills
        // the tables and leaves the file under its final name.
        ahead.take().write(indexedLayers(), styles);
        EXPECT_EQ(pageBytesOf(whole), pageBytesOf(staged));
        // The columns of gpkg_contents and layer_styles are listed so as to leave out the times of
        // writing, which would differ between the two files. The other tables are compared in all
        // their columns, and sqlite_master compares every table, index and trigger by its SQL.
        std::vector<std::string> tables = {
            "SELECT table_name, data_type, identifier, min_x, min_y, max_x, max_y, srs_id "
            "FROM gpkg_contents ORDER BY table_name",
            "SELECT * FROM gpkg_geometry_columns ORDER BY table_name",
            "SELECT * FROM gpkg_spatial_ref_sys ORDER BY srs_id",
            "SELECT * FROM gpkg_extensions ORDER BY table_name, extension_name",
            "SELECT * FROM gpkg_ogr_contents ORDER BY table_name",
            "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name",
            "SELECT f_table_name, styleQML, useAsDefault FROM layer_styles"};
        // For each layer its rows and the extents in its R-tree, both sorted by id. Reals come as
        // hexadecimal text, so equal text is the same double.
        for (const char* name : IndexedLayerNames) {
            tables.push_back(std::string("SELECT * FROM ") + name + " ORDER BY fid");
            tables.push_back(std::string("SELECT id, minx, maxx, miny, maxy FROM rtree_") + name +
                             "_geom ORDER BY id");
        }
        for (const std::string& sql : tables)
            EXPECT_EQ(queryRows(whole, sql), queryRows(staged, sql)) << sql;
        EXPECT_EQ((std::vector<std::string>{"staged.gpkg", "whole.gpkg"}), folder.files());
    }
}

TEST(GeoPackageWriter, MadeButNotWrittenOrGivenOtherLayersItLeavesNothing) {
    TempFolder folder;
    std::string path = (folder.path() / "burn.gpkg").string();
    {
        // Making the writer already creates a file in the folder. The block ends its life without
        // a call of write, and the destructor has to remove that file.
        GeoPackageWriter unwritten(path, schemasOf(sampleLayers()), "");
        EXPECT_EQ(1u, folder.files().size());  // under its temporary name
    }
    EXPECT_TRUE(folder.files().empty());
    std::vector<VectorLayer> renamed = sampleLayers();
    // Only the name differs, and the number of layers is right, so this reaches the comparison of
    // the names.
    renamed[1].name = "points";
    // The layers given to write must be those of the schemas, in number and in name; otherwise
    // rows would go into tables made for something else.
    struct Case {
        const char* name;
        std::vector<VectorLayer> layers;
        std::string message;
    } cases[] = {
        {"a layer of another name", renamed,
         path + ": layer points is not the layer thalweg_points that was created"},
        {"a layer less", {sampleLayers()[0]}, path + ": 1 layers for 2 created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The writer lives in a block of its own, since the temporary file may stay until its
            // destructor has run. The folder is checked only after the block.
            GeoPackageWriter writer(path, schemasOf(sampleLayers()), "");
            try {
                writer.write(c.layers);
                ADD_FAILURE() << "no error";
            } catch (const GisError& error) {
                EXPECT_EQ(c.message, error.what());
            }
        }
        EXPECT_TRUE(folder.files().empty());
    }
    // The parent folder does not exist, so the writer already fails while it is being made.
    std::string missing = (folder.path() / "missing" / "burn.gpkg").string();
    MadeAhead<GeoPackageWriter> ahead(
        [&] { return std::make_unique<GeoPackageWriter>(missing, schemasOf(sampleLayers()), ""); },
        true, "test-gpkg");
    // The error arises in the making and has to reach the caller through take, not get lost or end
    // the program.
    EXPECT_THROW(ahead.take(), GisError);
    EXPECT_TRUE(folder.files().empty());
}

}  // namespace
}  // namespace trelvane::gis
