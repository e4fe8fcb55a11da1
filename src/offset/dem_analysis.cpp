/*
 * Derives the levels, end points and wet segments of DEM sections, either one at a time or for a
 * whole set. The minimum and bank levels must be in the result before the segments are measured,
 * since both the wet test and the area read them. For a set, the two cheap steps run in plain
 * loops and only the measuring goes through a SectionWalk.
 */
#include "offset/dem_analysis.h"

#include "offset/section_walk.h"

namespace trelvane {

namespace {

void findMinimumLevel(const SectionProfile& surveyed, const SectionProfile& dem,
                      SectionResult& result) {
    result.minLevel = surveyed.minZ > dem.minZ ? dem.minZ : surveyed.minZ;
}

GroundPoint groundPointOf(const ProfilePoint& p) {
    return GroundPoint{p.x, p.y, p.z};
}

// A section without points has no last point; it keeps demLast (0, 0, 0) and
// bankLevel 0, like every value that no step writes.
void findEnds(const SectionProfile& dem, SectionResult& result) {
    // Copied before the count is tested, so demFirst is written even for an empty section.
    result.demFirst = groundPointOf(dem.point(1));
    if (dem.pointCount < 1) return;
    result.demLast = groundPointOf(dem.point(dem.pointCount));
    result.bankLevel = result.demFirst.z < result.demLast.z ? result.demLast.z : result.demFirst.z;
}

// The order of operations is fixed: the two levels are added, twice minLevel
// subtracted, the difference halved and multiplied by the station difference.
void measureWetSegments(const SectionProfile& dem, SectionResult& result, WetStationTable& table) {
    double runningStation = 0.0;
    double width = 0.0;
    double area = 0.0;
    // With fewer than two points the loop never runs: width and area are stored as 0 and the table
    // is left untouched.
    for (int32_t j = 1; j <= dem.pointCount - 1; ++j) {
        const ProfilePoint& from = dem.point(j);
        const ProfilePoint& to = dem.point(j + 1);
        bool wet = result.bankLevel > to.z;
        if (wet) {
            // From (0, 5) to (1, 2) with minLevel 1: ((5 + 2) - 2) / 2 * 1 = 2.5.
            area =
                area + (((from.z + to.z) - result.minLevel * 2) / 2) * (to.station - from.station);
            width = width + (to.station - from.station);
        }
        // Dry segments advance the station too, so entry j holds the distance from point 1
        // whatever the wet flags are.
        runningStation = runningStation + (to.station - from.station);
        table.entry(j) = WetStationEntry{runningStation, wet ? 1.0 : 0.0};
    }
    result.wetWidth = width;
    result.demArea = area;
}

}  // namespace

void analyseDemSection(const SectionProfile& surveyed, const SectionProfile& dem,
                       SectionResult& result, WetStationTable& wetTable) {
    findMinimumLevel(surveyed, dem, result);
    findEnds(dem, result);
    measureWetSegments(dem, result, wetTable);
}

void analyseDemSections(const ProfileSet& surveyedSet, const ProfileSet& demSet,
                        SectionResults& results, WetStationTables& wetTables,
                        const RunThreads& threads) {
    int32_t n = demSet.sectionCount;
    for (int32_t s = 1; s <= n; ++s) {
        findMinimumLevel(surveyedSet.section(s), demSet.section(s), results.of(s));
    }
    for (int32_t s = 1; s <= n; ++s) findEnds(demSet.section(s), results.of(s));
    SectionWalk walk(n, pointsOf(demSet, n), threads);
    // The step writes only section s's result and table and starts its sums from 0, so a repeated
    // run gives the same values.
    walk.run([&](int32_t s, unsigned) {
        measureWetSegments(demSet.section(s), results.of(s), wetTables.of(s));
    });
}

}  // namespace trelvane
