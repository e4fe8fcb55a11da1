// A section's line in plan: stations along it, its lengthening at both ends
// and the positions of the DEM profile along it.
//
// Distances are plan distances, sqrt(dx * dx + dy * dy), in the units of the
// coordinates (metres in a projected CRS).
//
//   stationsAlong({(0,0), (3,4), (3,10)})         gives {0, 5, 11}
//   extendedLine({(0,0), (10,0)}, 2)               gives {(-2,0), (12,0)}
//   profilePositions({(0,0), (10,0)}, 4)           gives stations {0, 4, 8, 10}
//   profilePositions({(0,0), (3,4), (3,10)}, 5)    gives {(0,0) at 0, (3,4) at 5,
//                                                         (3,9) at 10, (3,10) at 11}
#pragma once

#include <span>
#include <vector>

#include "gis/plan_point.h"

namespace trelvane::prepare {

using gis::PlanPoint;

// The station of every vertex: its distance along the line from the first.
std::vector<double> stationsAlong(std::span<const PlanPoint> line);

double planLength(std::span<const PlanPoint> line);

// The line lengthened by `extend` at both ends, along its first and last
// segments of non-zero length. A line of zero length stays as it is.
std::vector<PlanPoint> extendedLine(std::span<const PlanPoint> line, double extend);

struct ProfilePosition {
    PlanPoint at;
    double station = 0;
};

// Positions every `spacing` along the line from its start, and its end. A
// last step shorter than half a millimetre is left out, so that no two
// positions share a station as the point files write it (three decimals).
std::vector<ProfilePosition> profilePositions(std::span<const PlanPoint> line, double spacing);

// The number of positions that profilePositions gives for a line of this
// length, without making them; at most 10^15, for lengths and spacings that
// would give more.
std::size_t profilePositionCount(double length, double spacing);

}  // namespace trelvane::prepare
