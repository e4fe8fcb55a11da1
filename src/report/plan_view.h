// The plan view: every surveyed and DEM cross-section line, the thalweg line
// through the sections' lowest surveyed points, and the section numbers, at
// one scale for easting and northing (north up).
#pragma once

#include <string>

#include "store/profile_store.h"

namespace trelvane {

// Plan lines are drawn with at most this many points each; cross-section
// lines are nearly straight.
constexpr int32_t PlanLinePoints = 64;

// An <svg> element of sections 1..surveyedSet.sectionCount; each section
// number links to its profile (#section-N). Sections without surveyed points
// have no thalweg and are left out of the thalweg line.
std::string planView(const ProfileSet& surveyedSet, const ProfileSet& demSet);

}  // namespace trelvane
