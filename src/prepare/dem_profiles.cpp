/*
 * Samples DEM levels at spaced positions along a section's line and builds a profile from them.
 * The line's length decides the spacing, the spacing gives the positions, and the sampler is
 * called once with all of them. Positions, plan points and samples share one index, so the sampler
 * must return one sample per point in the same order. Samples outside the raster are refused
 * before nodata cells are considered.
 */
#include "prepare/dem_profiles.h"

#include <cmath>
#include <cstdio>

#include "gis/gis_error.h"
#include "prepare/prepared_files.h"
#include "prepare/section_line.h"

namespace trelvane::prepare {

using gis::GisError;
using gis::Sample;
using gis::SampleStatus;

namespace {

std::string placeOf(const ProfilePosition& position) {
    return "station " + threeDecimals(position.station) + ", x " + threeDecimals(position.at.x) +
           ", y " + threeDecimals(position.at.y);
}

void checkInside(const std::vector<ProfilePosition>& positions, const std::vector<Sample>& samples,
                 const std::string& section, const std::string& raster, const char* lineName) {
    // samples.size() stands for "none outside yet". The place reported is the first one outside,
    // while the distance is the largest: outsideBy values of 3, 7 and 2 give 7 m with the place of
    // the first.
    std::size_t first = samples.size();
    double farthest = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i].status != SampleStatus::outside) continue;
        if (first == samples.size()) first = i;
        if (samples[i].outsideBy > farthest) farthest = samples[i].outsideBy;
    }
    if (first == samples.size()) return;
    throw GisError(raster + ": the " + lineName + " of " + section +
                   " leaves the raster by up to " + threeDecimals(farthest) +
                   " m (first outside at " + placeOf(positions[first]) + ")");
}

}  // namespace

// A spacing that keeps within MaxProfilePoints is returned unchanged. Beyond that, an explicit
// spacing is an error that names the smallest one that fits, and any other is widened.
double profileSpacing(double length, const SpacingRule& rule, const std::string& section,
                      const char* lineName) {
    if (profilePositionCount(length, rule.spacing) <= MaxProfilePoints) return rule.spacing;
    if (rule.explicitSpacing) {
        throw GisError(
            section + ": a spacing of " + threeDecimals(rule.spacing) + " m gives " +
            std::to_string(profilePositionCount(length, rule.spacing)) + " DEM points along its " +
            lineName + " of " + threeDecimals(length) + " m, more than " +
            std::to_string(MaxProfilePoints) + "; a spacing of at least " +
            threeDecimals(length / static_cast<double>(MaxProfilePoints - 1)) + " m fits");
    }
    // N points bound N - 1 intervals: were the limit 1001 points, a line of 5000 m would get a
    // spacing of 5 m.
    return length / static_cast<double>(MaxProfilePoints - 1);
}

DemProfile sampleDemProfile(std::span<const gis::PlanPoint> cutLine, const SpacingRule& rule,
                            const LevelSampler& sampler, const std::string& section,
                            const std::string& raster, const char* lineName) {
    DemProfile profile;
    double length = planLength(cutLine);
    // Written as a negation so that a NaN length is refused here too; an infinite one is left to
    // the next check.
    if (!(length > 0)) throw GisError(section + ": its " + lineName + " has no length in plan");
    if (!std::isfinite(length))
        throw GisError(section + ": the length of its " + lineName + " is not finite");
    profile.spacing = profileSpacing(length, rule, section, lineName);
    // Exact comparison works because profileSpacing hands back rule.spacing itself unless it
    // widens.
    profile.widened = profile.spacing != rule.spacing;
    std::vector<ProfilePosition> positions = profilePositions(cutLine, profile.spacing);
    std::vector<gis::PlanPoint> plan;
    for (const ProfilePosition& position : positions) plan.push_back(position.at);
    std::vector<Sample> samples = sampler(plan);
    checkInside(positions, samples, section, raster, lineName);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const ProfilePosition& position = positions[i];
        if (samples[i].status == SampleStatus::noData) {
            if (!rule.skipNoData) {
                throw GisError(raster + ": " + section + " samples a nodata cell at " +
                               placeOf(position) + " (--skip-nodata leaves such points out)");
            }
            // The remaining points keep their own stations, so a skipped cell leaves a gap:
            // stations 0, 5 and 10 with nodata at 5 give points at 0 and 10.
            ++profile.skippedNoData;
            continue;
        }
        profile.points.push_back(
            {position.at.x, position.at.y, position.station, samples[i].level});
    }
    // Checked after the loop because skipping nodata cells can use up the points of a line that
    // had enough positions.
    if (profile.points.size() < 2) {
        throw GisError(raster + ": " + section + " keeps " + std::to_string(profile.points.size()) +
                       " DEM point(s) off nodata cells; a profile needs at least 2");
    }
    return profile;
}

}  // namespace trelvane::prepare
