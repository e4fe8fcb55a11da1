/*
 * Checks that surveys given as lines, points or tables are read into the same ordered sections of
 * x, y, z points. Each test writes a small source into a temporary folder, reads it with
 * readSurveyLayer or readCutLines and compares the outcome with literal values. The braced request
 * is positional: the path comes first, the id field third and the order field fourth, while the
 * second and last members stay empty throughout.
 */
#include "gis/survey_layer.h"

#include <gtest/gtest.h>

#include "gis/gis_error.h"
#include "gis/test_vectors.h"
#include "support/program_run.h"

namespace trelvane::gis {
namespace {

using testing::TempFolder;

// XS-B stands before XS-A so that a reader sorting sections by id would fail. The coordinates are
// exact binary fractions, and the unequal lengths (3 and 2 points) make the interleaved file end
// on an uneven round.
const std::vector<SurveySection> TwoSections = {
    {"XS-B", {{500010.25, 6100000.5, 12.125}, {500020.5, 6100001, 11.0}, {500030, 6100002, 12.5}}},
    {"XS-A", {{500000, 6100100, 13}, {500015.75, 6100101.25, 10.5}}},
};

// Coordinates are compared exactly, with no tolerance. The size checks are ASSERTs because the
// indexing after them would run past the end on a shorter result; a failed ASSERT leaves this
// function only, and the calling test goes on.
void expectSections(const std::vector<SurveySection>& expected, const SurveyLayer& layer) {
    ASSERT_EQ(expected.size(), layer.sections.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].sourceId);
        EXPECT_EQ(expected[i].sourceId, layer.sections[i].sourceId);
        ASSERT_EQ(expected[i].points.size(), layer.sections[i].points.size());
        for (std::size_t j = 0; j < expected[i].points.size(); ++j) {
            EXPECT_EQ(expected[i].points[j].x, layer.sections[i].points[j].x);
            EXPECT_EQ(expected[i].points[j].y, layer.sections[i].points[j].y);
            EXPECT_EQ(expected[i].points[j].z, layer.sections[i].points[j].z);
        }
    }
}

TEST(SurveyLayer, LinesPointsAndCsvGiveTheSameSections) {
    TempFolder folder;
    std::string lines = (folder.path() / "xs.geojson").string();
    std::string points = (folder.path() / "xs.gpkg").string();
    std::string csv = (folder.path() / "xs.csv").string();
    testing::writeLinesGeoJson(lines, TwoSections, 25832);
    testing::writePointsGpkg(points, TwoSections, 25832, true);  // sections interleaved
    testing::writePointsCsv(csv, TwoSections);

    SurveyLayer fromLines = readSurveyLayer({lines, "", "", "", {}});
    EXPECT_EQ(SurveyShape::lines, fromLines.shape);
    expectSections(TwoSections, fromLines);
    EXPECT_NE(std::string::npos, fromLines.crsWkt.find("UTM zone 32N"));

    // The file holds its points in the order B0, A0, B1, A1, B2, so the reader has to gather them
    // by id and keep the sections in order of first appearance.
    SurveyLayer fromPoints = readSurveyLayer({points, "", "xs", "", {}});
    EXPECT_EQ(SurveyShape::points, fromPoints.shape);
    EXPECT_EQ("points", fromPoints.layerName);
    expectSections(TwoSections, fromPoints);

    // Line_ID is the header that writePointsCsv gives the id column. The table carries no CRS,
    // hence the empty WKT below.
    SurveyLayer fromCsv = readSurveyLayer({csv, "", "Line_ID", "", {}});
    expectSections(TwoSections, fromCsv);
    EXPECT_EQ("", fromCsv.crsWkt);
}

TEST(SurveyLayer, TheOrderFieldOrdersPointsAsNumbers) {
    TempFolder folder;
    // As text, 10 would sort before 2 and 9. As numbers, the rows of a (10, 9, 2) become 2, 9, 10,
    // so x runs 1, 2, 3.
    folder.write("xs.csv",
                 "xs,seq,easting,northing,elevation\n"
                 "a,10,3,0,5.5\n"
                 "b,1,0,9,7\n"
                 "a,9,2,0,4.5\n"
                 "a,2,1,0,6\n"
                 "b,0,0,8,6\n");
    std::string path = (folder.path() / "xs.csv").string();
    expectSections({{"a", {{1, 0, 6}, {2, 0, 4.5}, {3, 0, 5.5}}}, {"b", {{0, 8, 6}, {0, 9, 7}}}},
                   readSurveyLayer({path, "", "xs", "seq", {}}));
    // With no order field the points keep their file order, so x of a runs 3, 2, 1.
    expectSections({{"a", {{3, 0, 5.5}, {2, 0, 4.5}, {1, 0, 6}}}, {"b", {{0, 9, 7}, {0, 8, 6}}}},
                   readSurveyLayer({path, "", "xs", "", {}}));
}

TEST(SurveyLayer, FlatPointsTakeTheirLevelFromAnAttribute) {
    TempFolder folder;
    // These points have two coordinates, so z has to come from the Elevation property. The numeric
    // xs value 4 becomes the text id "4".
    folder.write("xs.geojson",
                 R"({"type": "FeatureCollection", "features": [
{"type": "Feature", "properties": {"xs": 4, "Elevation": 7.25}, "geometry": {"type": "Point", "coordinates": [1, 2]}},
{"type": "Feature", "properties": {"xs": 4, "Elevation": 6.5}, "geometry": {"type": "Point", "coordinates": [3, 2]}}]})");
    expectSections({{"4", {{1, 2, 7.25}, {3, 2, 6.5}}}},
                   readSurveyLayer({(folder.path() / "xs.geojson").string(), "", "xs", "", {}}));
}

TEST(SurveyLayer, LineIdsComeFromTheNameOrTheFeature) {
    TempFolder folder;
    folder.write("named.geojson",
                 R"({"type": "FeatureCollection", "features": [
{"type": "Feature", "properties": {"Name": "Section7", "code": 3}, "geometry": {"type": "MultiLineString", "coordinates": [[[0, 0, 1], [1, 0, 2]]]}}]})");
    folder.write("plain.geojson",
                 R"({"type": "FeatureCollection", "features": [
{"type": "Feature", "id": 41, "properties": {"code": 3}, "geometry": {"type": "LineString", "coordinates": [[0, 0, 1], [1, 0, 2]]}}]})");
    auto firstId = [&](const std::string& name, const std::string& field) {
        return readSurveyLayer({(folder.path() / name).string(), "", field, "", {}})
            .sections.at(0)
            .sourceId;
    };
    // With no id field given, the Name property is used, and a feature without one falls back to
    // its own id, 41. A given field takes precedence over Name, so code yields "3". The named
    // source also shows that a MultiLineString with one part is accepted.
    EXPECT_EQ("Section7", firstId("named.geojson", ""));
    EXPECT_EQ("3", firstId("named.geojson", "code"));
    EXPECT_EQ("41", firstId("plain.geojson", ""));
}

TEST(SurveyLayer, CutLinesNeedNoLevels) {
    TempFolder folder;
    folder.write("cuts.geojson",
                 R"({"type": "FeatureCollection", "features": [
{"type": "Feature", "properties": {"xs": "a"}, "geometry": {"type": "LineString", "coordinates": [[0, 0], [10, 0]]}}]})");
    SurveyLayer cuts = readCutLines({(folder.path() / "cuts.geojson").string(), "", "xs", "", {}});
    // An ASSERT, since the next check indexes the first section.
    ASSERT_EQ(1u, cuts.sections.size());
    EXPECT_EQ(10, cuts.sections[0].points[1].x);
    EXPECT_THROW(readSurveyLayer({(folder.path() / "cuts.geojson").string(), "", "xs", "", {}}),
                 GisError);  // the same lines as a survey have no z
}

}  // namespace
}  // namespace trelvane::gis
