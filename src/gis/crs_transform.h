// Coordinate reference systems and the plan transformation between two of
// them, through GDAL and PROJ. Axis order is always the GIS order: x is the
// easting or the longitude, y the northing or the latitude.
//
// Worked examples:
// - sameCrs(crsWktFromUserInput("EPSG:2193"), <WKT of NZGD2000 / New Zealand
//   Transverse Mercator 2000>) is true; sameCrs of EPSG:2193 and EPSG:32759 is
//   false; sameCrs with an empty text is false.
// - PlanTransform(<EPSG:4326>, <EPSG:2193>) takes (174.0, -41.0), longitude
//   first, to (1684102.134, 5460761.411); PlanTransform(<EPSG:2193>,
//   <EPSG:4326>) takes it back.
// - crsWktFromUserInput("EPSG:2193") gives the WKT (WKT2 of 2019, on one
//   line) of that CRS; crsWktFromUserInput("not a system") raises GisError
//   "cannot read the CRS "not a system": not a CRS that GDAL reads (...)".
#pragma once

#include <memory>
#include <span>
#include <string>

#include "gis/raster_sampler.h"

class OGRCoordinateTransformation;

namespace trelvane::gis {

// True when both are non-empty, both can be read, and they name the same CRS
// (OGRSpatialReference::IsSame).
bool sameCrs(const std::string& wktA, const std::string& wktB);

// The WKT of a CRS given as "EPSG:NNNN" or any text SetFromUserInput takes
// (WKT, PROJ strings, "WGS84"...); GisError naming the text when it cannot be
// read.
std::string crsWktFromUserInput(const std::string& text);

// Takes plan positions from one CRS to another; x and y only, levels are
// never touched. Not to be shared between threads.
class PlanTransform {
  public:
    // GisError when either CRS cannot be read or PROJ cannot make the
    // transformation.
    PlanTransform(const std::string& sourceWkt, const std::string& targetWkt);
    ~PlanTransform();
    PlanTransform(PlanTransform&&) noexcept;
    PlanTransform& operator=(PlanTransform&&) noexcept;

    // Transforms in place; GisError naming the first point (its index from 0
    // and its coordinates) that fails, in which case the points are left as
    // they were.
    void apply(std::span<PlanPoint> points) const;

  private:
    struct Destroy {
        void operator()(OGRCoordinateTransformation* transformation) const;
    };
    std::unique_ptr<OGRCoordinateTransformation, Destroy> transformation_;
};

}  // namespace trelvane::gis
