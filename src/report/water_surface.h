// The DEM's water surface in a section. A DEM fills the channel up to the
// water level, so the stretch of its profile within 5 cm of its lowest level
// is where the water is, and its length is the water width. The run's wet
// width is larger wherever the DEM's higher end stands well above the water:
// then the wet part takes in the floodplain, and the offset, which is the
// missing area spread over the wet width, reads much smaller than the depth
// that the DEM misses under the water.
//
// The profile (station, z) (0, 14), (2, 13), (6, 13.02), (8, 13.07), (10, 16)
// has its lowest level 13 and the water width 0.1 + 4 + 1.2 = 5.3: it is
// within 13.05 from station 1.9 on, up to three fifths of the way from 6 to 8.
// With the run's missing area 7.95 (DEM area minus surveyed area) the mean
// missing depth under the water is 7.95 / 5.3 = 1.5.
#pragma once

#include <span>

#include "pointfiles/point_record.h"

namespace trelvane {

// How far above the lowest level the water surface reaches; a point written
// at exactly this height (the files' three decimals) counts as within it.
constexpr double WaterSurfaceBand = 0.05;

// The length in station of the profile's stretches within the band above its
// lowest level, parts of segments included; 0 for fewer than 2 points.
double waterWidth(std::span<const ProfilePoint> dem);

// The missing area over the water width, NaN for a water width of 0.
double meanMissingDepth(double missingArea, double waterWidth);

}  // namespace trelvane
