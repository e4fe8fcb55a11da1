// What prepare can see in the profiles before the run, once the DEM profiles
// are sampled: a DEM profile without a wet part, which would stop the run, is
// an error; the rest are warnings on their sections.
//
// The levels are taken as the point files write them, three decimals, as
// the run reads them.
#pragma once

#include <string>
#include <vector>

#include "prepare/sections.h"

namespace trelvane::prepare {

// GisError when a DEM profile has no point strictly below the higher of its
// two ends (the run's bank level): its wet width would be 0 and the run would
// stop at that section. `raster` names the DEM file.
void checkWetParts(const std::vector<Section>& sections, const std::string& raster);

// A warning where the first or last surveyed point lies below the lowest
// level of the section's DEM profile, the DEM's water surface: the survey
// does not reach the bank at that end.
void warnSurveyEndsUnderWater(std::vector<Section>& sections);

// A warning on each section whose DEM profile lost samples on nodata cells,
// with the longest stretch between the samples kept.
void warnNoDataGaps(std::vector<Section>& sections);

// A warning where the plan distance between the lowest surveyed points of two
// consecutive sections (as the thalweg file measures it) is more than
// JumpFactor times the reach's usual one (the median of them): sections out
// of river order, or a gap in the survey.
constexpr double JumpFactor = 3;
void warnSpacingJumps(std::vector<Section>& sections);

}  // namespace trelvane::prepare
