// The survey of cross-sections as plain structs: one layer of a vector file
// (GeoPackage, GeoJSON, Shapefile, CSV, anything GDAL opens) read into
// sections, each its source id and its points in order.
//
// Two shapes of survey are read:
//   - 3D lines (LineString Z, or a MultiLineString Z of one part): one feature
//     per section, its vertices the surveyed points in order;
//   - points (Point Z, or 2D points with a "z", "elevation", "height" or
//     "elev" attribute), grouped into sections by the section field, in
//     feature order within a section unless an order field gives the order.
// A CSV file is read as points, its x, y and z columns found by their usual
// names (x, easting, lon...; y, northing, lat...; z, elevation, height...).
//
// Example: a GeoJSON FeatureCollection of two LineString Z features with
// "name" = "XS-A" and "XS-B" gives sections {"XS-A", its vertices} and
// {"XS-B", its vertices}; a CSV "Line_ID,X,Y,Z" with rows a,a,b,a read with
// sectionField "Line_ID" gives {"a", rows 1, 2, 4} and {"b", row 3}.
//
// Every failure is a GisError naming the file, the layer and, for a feature,
// its number (counted from 1 in the layer's order) and section id: "survey.gpkg, layer xs, feature
// 4 (section id 7): a MultiLineString of 2 parts; a section must be one line".
#pragma once

#include <string>
#include <vector>

namespace trelvane::gis {

struct SurveyPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct SurveySection {
    std::string sourceId;
    std::vector<SurveyPoint> points;
};

enum class SurveyShape { lines, points };

struct SurveyLayer {
    std::string path;
    std::string layerName;
    std::string crsWkt;  // empty when the layer has no CRS
    SurveyShape shape = SurveyShape::lines;
    // In order of first appearance in the layer.
    std::vector<SurveySection> sections;
};

// What the messages call the parts of a request: the names that the program
// making it gives them, such as its options ("--section-field").
//   "xs.geojson, layer xs: no field xs_id (the section field); its fields are name"
struct RequestNames {
    std::string layer = "a layer name";
    std::string sectionField = "the section field";
    std::string orderField = "the order field";
};

struct VectorRequest {
    std::string path;
    std::string layerName;     // empty: the file's only layer
    std::string sectionField;  // empty: lines only, one section per feature
    std::string orderField;    // points only; empty: feature order
    RequestNames names;
};

// The survey. A line's source id is its section field's value; without a
// section field, the value of a field named "name" or "id" (in any case), or
// else the feature's id. Points need a section field.
SurveyLayer readSurveyLayer(const VectorRequest& request);

// Cut lines: one line feature (2D or 3D, z unused) per section, its source
// id the value of the section field, which the request must name.
SurveyLayer readCutLines(const VectorRequest& request);

}  // namespace trelvane::gis
