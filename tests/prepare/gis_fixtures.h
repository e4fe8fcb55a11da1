// Small GIS files for the tests, made with GDAL in a temporary folder: survey
// sections as 3D lines, as points, as CSV, and DEM rasters whose level is a
// function of the plan position.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trelvane::testing {

struct FixturePoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct FixtureSection {
    std::string id;
    std::vector<FixturePoint> points;
};

// A GeoJSON FeatureCollection of LineString Z features with a "name" field
// (and an integer "number" field, 1, 2, ... in the order given), in EPSG:epsg
// (0: no CRS).
void writeLinesGeoJson(const std::string& path, const std::vector<FixtureSection>& sections,
                       int epsg);

// A GeoPackage layer "points" of Point Z features with a text field "xs" and
// an integer field "seq" (0, 1, ... within each section), the points written
// in the order given: section after section unless `interleave`, which writes
// the first point of every section, then the second, and so on.
void writePointsGpkg(const std::string& path, const std::vector<FixtureSection>& sections, int epsg,
                     bool interleave = false);

// A second, empty layer of lines in a GeoPackage made by writePointsGpkg.
void addLinesLayer(const std::string& path, const std::string& name);

// "Line_ID,X,Y,Z" with one row per point.
void writePointsCsv(const std::string& path, const std::vector<FixtureSection>& sections);

struct FixtureRaster {
    int columns = 0;
    int rows = 0;
    std::array<double, 6> geoTransform{};
    int epsg = 0;  // 0: no CRS
    std::optional<double> noData;
};

// A tiled Float32 GeoTIFF whose cell (col, row) holds level(x, y) at the
// cell's centre.
void writeRaster(const std::string& path, const FixtureRaster& raster,
                 const std::function<double(double x, double y)>& level);

// The WKT of EPSG:epsg, for comparisons.
std::string epsgWkt(int epsg);

// (lon, lat) in EPSG:4326 of (x, y) in EPSG:from.
FixturePoint toLonLat(const FixturePoint& point, int from);

}  // namespace trelvane::testing
