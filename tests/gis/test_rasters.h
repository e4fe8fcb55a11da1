// Small rasters written with GDAL for the tests of the GIS pieces.
#pragma once

#include <gdal.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trelvane::testing {

struct TestRaster {
    int columns = 1;
    int rows = 1;
    std::array<double, 6> geoTransform{0, 1, 0, 0, 0, -1};
    bool georeferenced = true;  // false: no geotransform written
    GDALDataType type = GDT_Float64;
    int tileSide = 0;         // 0: stripes of the driver's choice
    int stripRows = 0;        // rows per strip of a striped file (0: the driver's choice)
    bool compressed = false;  // DEFLATE
    std::optional<double> noData;
    std::string crs;  // "EPSG:2193", or empty for none
    int bands = 1;
    double bandStep = 0;  // band b holds cell(column, row) + bandStep * (b - 1)
    std::optional<double> scale;
    std::optional<double> offset;
};

// Writes a GeoTIFF at path whose band 1 holds cell(column, row), and every
// other band the same raised by bandStep for each band.
void writeRaster(const std::string& path, const TestRaster& raster,
                 const std::function<double(int column, int row)>& cell);

// The same with cell(column, row) = level(x, y) at the cell's centre, (x, y)
// its plan position under the raster's geotransform.
void writeRasterAtCentres(const std::string& path, const TestRaster& raster,
                          const std::function<double(double x, double y)>& level);

// The plan position of pixel/line position (pixel, line) under g.
std::array<double, 2> planPosition(const std::array<double, 6>& g, double pixel, double line);

// The WKT 2 of the raster's CRS, "" when it has none.
std::string rasterCrsWkt(const std::string& path);

// Every cell of band 1, row by row, in one RasterIO of the whole raster.
std::vector<double> readWholeBand(const std::string& path);

}  // namespace trelvane::testing
