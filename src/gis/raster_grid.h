// A raster band as plain values, and what sampling it at a position gives:
// what the DEM's users see of it without GDAL (see raster_sampler.h).
#pragma once

#include <array>
#include <optional>
#include <string>

namespace trelvane::gis {

struct RasterGrid {
    std::string path;
    int band = 1;
    int columns = 0, rows = 0;
    std::array<double, 6> geoTransform{};  // GDAL's, pixel-is-area, rotation terms included
    // The shorter of the lengths of one column step and one row step in plan.
    double smallerCellSize = 0;
    std::string crsWkt;  // empty when the raster has no CRS
    std::optional<double> noData;
    // The band's declared unit transformation: level = cell * scale + offset
    // (1 and 0 when it declares none). Nodata is compared with the cell.
    double scale = 1;
    double offset = 0;
};

enum class SampleStatus { level, noData, outside };

// level: the interpolated level (status level only; 0 otherwise).
// outsideBy: for status outside, the plan distance in the raster's CRS units
// from the position to the nearest point of the raster's footprint (infinite
// for a position that is not a finite number).
struct Sample {
    SampleStatus status = SampleStatus::level;
    double level = 0;
    double outsideBy = 0;
};

}  // namespace trelvane::gis
