// The plan transformation between two coordinate reference systems, through
// GDAL and PROJ (the CRSs read as gis/crs_definition reads them). Axis order
// is always the GIS order: x is the easting or the longitude, y the northing
// or the latitude.
//
// Worked example: PlanTransform(<EPSG:4326>, <EPSG:2193>) takes (174.0,
// -41.0), longitude first, to (1684102.134, 5460761.411);
// PlanTransform(<EPSG:2193>, <EPSG:4326>) takes it back.
// PlanTransform("not a system", <EPSG:2193>) raises GisError
// "cannot read the source CRS "not a system": not a CRS that GDAL reads (...)".
#pragma once

#include <memory>
#include <span>
#include <string>

#include "gis/plan_point.h"

class OGRCoordinateTransformation;

namespace trelvane::gis {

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
