/*
 * Judges the sections by their DEM profiles and surveyed levels before the run starts. Levels are
 * compared only after a trip through threeDecimals, so that a verdict here agrees with the point
 * files. One check throws at the first section that fails it; the others add to the warnings of
 * the sections and go on. Each section needs its sampled DEM profile and its surveyed points
 * beforehand, because the first and last of them are read directly.
 */
#include "prepare/profile_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gis/gis_error.h"
#include "prepare/prepared_files.h"

namespace trelvane::prepare {

namespace {

// Rounds by writing the level and reading it back: 98.7651 and 98.7654 both become 98.765 and
// compare as equal.
double written(double level) {
    return std::strtod(threeDecimals(level).c_str(), nullptr);
}

double lowestDemLevel(const Section& section) {
    double lowest = written(section.dem.points.front().z);
    for (const ProfilePoint& p : section.dem.points) lowest = std::min(lowest, written(p.z));
    return lowest;
}

std::string lineName(const Section& section) {
    return section.cutLine.empty() ? "DEM line (the surveyed line)" : "cut line";
}

// The lowest surveyed point, the first of equal ones, as the thalweg file
// takes it.
gis::PlanPoint thalwegOf(const Section& section) {
    std::size_t lowest = 0;
    for (std::size_t i = 1; i < section.levels.size(); ++i) {
        // The strict comparison keeps the earlier point on a tie: levels 5.1, 4.2004, 4.2001 are
        // written 5.100, 4.200, 4.200, and index 1 stays the lowest.
        if (written(section.levels[i]) < written(section.levels[lowest])) lowest = i;
    }
    return section.plan[lowest];
}

// Takes a copy, so that sorting leaves the caller's distances in section order. An even count
// averages the middle two, so 40, 50, 60, 300 gives 55. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

void checkWetParts(const std::vector<Section>& sections, const std::string& raster) {
    for (const Section& section : sections) {
        const std::vector<ProfilePoint>& dem = section.dem.points;
        double bank = std::max(written(dem.front().z), written(dem.back().z));
        // One sample strictly below the bank is enough, and the lower end itself counts: ends at
        // 101.200 and 100.900 pass, a profile level at 101.200 throughout does not.
        if (lowestDemLevel(section) < bank) continue;
        throw gis::GisError(
            raster + ": " + sectionName(section) +
            ": its DEM profile has no wet part: no sample "
            "lies below its higher end at " +
            threeDecimals(bank) +
            " m, so its wet width would "
            "be 0 and the run would stop at this section. Its " +
            lineName(section) +
            " does not reach the banks: make it longer (--cut-lines), or lengthen it with "
            "--extend, for this section alone with --extend-table");
    }
}

void warnSurveyEndsUnderWater(std::vector<Section>& sections) {
    for (Section& section : sections) {
        double water = lowestDemLevel(section);
        // The ends are judged separately, so a section can get two warnings; an end exactly at the
        // water level gets none.
        for (bool first : {true, false}) {
            double end = written(first ? section.levels.front() : section.levels.back());
            if (!(end < water)) continue;
            section.warnings.push_back(
                std::string("its ") + (first ? "first" : "last") + " surveyed point lies at " +
                threeDecimals(end) + " m, below the DEM's water surface at " +
                threeDecimals(water) + " m: the survey does not reach the bank at that end");
        }
    }
}

void warnNoDataGaps(std::vector<Section>& sections) {
    for (Section& section : sections) {
        if (section.dem.skippedNoData == 0) continue;
        double longest = 0;
        const std::vector<ProfilePoint>& dem = section.dem.points;
        // Samples left out show as longer steps between the stations kept: 0, 2, 10, 12 gives 8.
        for (std::size_t i = 1; i < dem.size(); ++i)
            longest = std::max(longest, dem[i].station - dem[i - 1].station);
        section.warnings.push_back(std::to_string(section.dem.skippedNoData) +
                                   " DEM samples on nodata cells are left out; the longest gap, " +
                                   threeDecimals(longest) + " m, is bridged by a straight line");
    }
}

void warnSpacingJumps(std::vector<Section>& sections) {
    // Two sections give a single distance, which is its own median and can never be more than
    // JumpFactor times itself.
    if (sections.size() < 3) return;
    std::vector<double> distances;
    for (std::size_t i = 1; i < sections.size(); ++i) {
        gis::PlanPoint a = thalwegOf(sections[i - 1]);
        gis::PlanPoint b = thalwegOf(sections[i]);
        distances.push_back(std::hypot(b.x - a.x, b.y - a.y));
    }
    double usual = median(distances);
    // With a median of 0 every distance above 0 would count as a jump, and the ratio below would
    // divide by 0.
    if (!(usual > 0)) return;
    for (std::size_t i = 1; i < sections.size(); ++i) {
        double distance = distances[i - 1];
        // Distances 50, 60, 400 have the median 60 and the limit 180, so the last is reported as
        // 6.7 times the usual. The warning goes to the later section of the pair.
        if (!(distance > JumpFactor * usual)) continue;
        char times[32];
        std::snprintf(times, sizeof times, "%.1f", distance / usual);
        sections[i].warnings.push_back(
            "its lowest point lies " + threeDecimals(distance) + " m from that of " +
            sectionName(sections[i - 1]) + ", " + times + " times the reach's usual spacing of " +
            threeDecimals(usual) + " m: are the sections in river order?");
    }
}

}  // namespace trelvane::prepare
