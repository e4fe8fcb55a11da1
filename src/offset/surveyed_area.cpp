#include "offset/surveyed_area.h"

#include <algorithm>
#include <memory>

namespace trelvane {

namespace {

// The lowest-numbered of several equally near points wins, since only a
// strictly smaller distance replaces the best one.
void findNearestPoints(const SectionProfile& surveyed, SectionResult& result) {
    double bestToFirst = MinimumSearchStart;
    double bestToLast = MinimumSearchStart;
    for (int32_t j = 1; j <= surveyed.pointCount; ++j) {
        const ProfilePoint& p = surveyed.point(j);
        double toFirst = planDistance(result.demFirst.x, result.demFirst.y, p.x, p.y);
        if (toFirst < bestToFirst) {
            result.nearFirst = j;
            bestToFirst = toFirst;
        }
        double toLast = planDistance(result.demLast.x, result.demLast.y, p.x, p.y);
        if (toLast < bestToLast) {
            result.nearLast = j;
            bestToLast = toLast;
        }
    }
}

// With nearFirst 0 (no point nearer than 1e9 to demFirst) the stretch has no
// start, and the area stays 0.
void measureSurveyedArea(const SectionProfile& surveyed, const WetFlagLookup& wet,
                         SectionResult& result) {
    double area = 0.0;
    double runningStation = 0.0;
    int32_t last = result.nearFirst == 0 ? 0 : result.nearLast;
    for (int32_t j = result.nearFirst; j <= last - 1; ++j) {
        const ProfilePoint& from = surveyed.point(j);
        const ProfilePoint& to = surveyed.point(j + 1);
        // Added and subtracted in this order, not as one station difference.
        runningStation = (runningStation + to.station) - from.station;
        double w = wet.at(runningStation);
        area = area + ((w * ((from.z + to.z) - result.minLevel * 2)) / 2) * (to.station - from.station);
    }
    result.surveyedArea = area;
}

}  // namespace

double wetFlagAt(const WetStationTable& table, int32_t entryCount, double r) {
    if (entryCount < 1) return 0.0;
    if (r > table.entry(entryCount).endStation) return table.entry(entryCount).wetFlag;
    int32_t i = 1;
    while (table.entry(i).endStation < r) ++i;
    return table.entry(i).wetFlag;
}

WetFlagLookup::WetFlagLookup(const WetStationTable& table, int32_t entryCount,
                             double* runningMaximum)
    : table_(table), entryCount_(entryCount), runningMaximum_(runningMaximum) {
    for (int32_t j = 1; j <= entryCount; ++j) {
        double e = table.entry(j).endStation;
        runningMaximum[j - 1] = (j == 1 || e > runningMaximum[j - 2]) ? e : runningMaximum[j - 2];
    }
}

double WetFlagLookup::at(double r) const {
    if (entryCount_ < 1) return 0.0;
    const WetStationEntry& last = table_.entry(entryCount_);
    if (r > last.endStation) return last.wetFlag;
    const double* firstReaching =
        std::lower_bound(runningMaximum_, runningMaximum_ + entryCount_, r);
    return table_.entries[firstReaching - runningMaximum_].wetFlag;
}

void alignSurveyedSections(const ProfileSet& surveyedSet, const ProfileSet& demSet,
                           SectionResults& results, const WetStationTables& wetTables) {
    int32_t n = surveyedSet.sectionCount;
    for (int32_t s = 1; s <= n; ++s) findNearestPoints(surveyedSet.section(s), results.of(s));
    auto runningMaximum = std::make_unique<double[]>(MaxPointsPerSection);
    for (int32_t s = 1; s <= n; ++s) {
        int32_t entryCount = std::max(demSet.section(s).pointCount - 1, 0);
        WetFlagLookup wet(wetTables.of(s), entryCount, runningMaximum.get());
        measureSurveyedArea(surveyedSet.section(s), wet, results.of(s));
    }
}

}  // namespace trelvane
