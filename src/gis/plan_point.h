// A position in plan, in the units of its CRS: x the easting or longitude,
// y the northing or latitude.
#pragma once

namespace trelvane::gis {

struct PlanPoint {
    double x = 0;
    double y = 0;
};

}  // namespace trelvane::gis
