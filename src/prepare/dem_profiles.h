// The DEM profile of a section: levels sampled along its cut line.
//
// Positions every `spacing` from the start of the cut line, and its end (see
// profilePositions). A section whose profile would have more than 500 points
// gets the spacing length / 499 instead, unless the spacing was given
// explicitly, which is then an error. Every position must lie on the raster; a
// position on a nodata cell is an error, or is left out when nodata points
// are to be skipped.
//
// With a raster of level 10 everywhere, the cut line {(0,0), (10,0)} at
// spacing 4 gives the profile (0,0,0,10), (4,0,4,10), (8,0,8,10), (10,0,10,10).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "gis/plan_point.h"
#include "gis/raster_grid.h"
#include "pointfiles/point_record.h"
#include "store/profile_store.h"

namespace trelvane::prepare {

// The most points a profile of the run's input may have.
constexpr auto MaxProfilePoints = static_cast<std::size_t>(MaxInputPointsPerSection);

using LevelSampler = std::function<std::vector<gis::Sample>(std::span<const gis::PlanPoint>)>;

struct SpacingRule {
    double spacing = 1;
    bool explicitSpacing = false;  // from --spacing: too fine is an error, not widened
    bool skipNoData = false;
};

struct DemProfile {
    std::vector<ProfilePoint> points;
    double spacing = 0;  // as used for this section
    bool widened = false;
    std::size_t skippedNoData = 0;
};

// `section` names the section in messages ("section 3 (id XS-3)"), `raster`
// the DEM file, and `lineName` the line sampled: "cut line" for one given
// as such, "DEM line" for the surveyed line itself. GisError when the
// profile cannot be made.
DemProfile sampleDemProfile(std::span<const gis::PlanPoint> cutLine, const SpacingRule& rule,
                            const LevelSampler& sampler, const std::string& section,
                            const std::string& raster, const char* lineName = "cut line");

// The spacing a cut line of this length gets; GisError for an explicit
// spacing that gives more than MaxProfilePoints points.
double profileSpacing(double length, const SpacingRule& rule, const std::string& section,
                      const char* lineName = "cut line");

}  // namespace trelvane::prepare
