// Small vector files for the tests, made with GDAL in a temporary folder:
// survey sections (as the survey reader gives them back) written as 3D
// lines, as points and as CSV.
#pragma once

#include <string>
#include <vector>

#include "gis/survey_layer.h"

namespace trelvane::testing {

// A GeoJSON FeatureCollection of LineString Z features with a "name" field
// (and an integer "number" field, 1, 2, ... in the order given), in EPSG:epsg
// (0: no CRS).
void writeLinesGeoJson(const std::string& path, const std::vector<gis::SurveySection>& sections,
                       int epsg);

// A GeoPackage layer "points" of Point Z features with a text field "xs" and
// an integer field "seq" (0, 1, ... within each section), the points written
// in the order given: section after section unless `interleave`, which writes
// the first point of every section, then the second, and so on.
void writePointsGpkg(const std::string& path, const std::vector<gis::SurveySection>& sections,
                     int epsg, bool interleave = false);

// A second, empty layer of lines in a GeoPackage made by writePointsGpkg.
void addLinesLayer(const std::string& path, const std::string& name);

// "Line_ID,X,Y,Z" with one row per point.
void writePointsCsv(const std::string& path, const std::vector<gis::SurveySection>& sections);

// (lon, lat) in EPSG:4326 of (x, y) in EPSG:from.
gis::SurveyPoint toLonLat(const gis::SurveyPoint& point, int from);

}  // namespace trelvane::testing
