#include "offset/surveyed_area.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "offset/section_walk.h"

namespace trelvane {

namespace {

// The best distance so far and the sum of squares it is the root of. The
// square root rises monotonically, so a sum that is not below the best one
// cannot give a strictly smaller distance, and its root need not be taken.
struct NearestSearch {
    double distance = MinimumSearchStart;
    double sumOfSquares = MinimumSearchStart * MinimumSearchStart;  // exactly 1e18

    // true when the point is strictly nearer than every earlier one
    bool offer(const GroundPoint& end, const ProfilePoint& p) {
        double dx = end.x - p.x;
        double dy = end.y - p.y;
        double sum = dx * dx + dy * dy;
        if (!(sum < sumOfSquares)) return false;
        double d = std::sqrt(sum);
        if (!(d < distance)) return false;
        distance = d;
        sumOfSquares = sum;
        return true;
    }
};

// The lowest-numbered of several equally near points wins, since only a
// strictly smaller distance replaces the best one. The distances are those of
// planDistance, operation for operation.
void findNearestPoints(const SectionProfile& surveyed, SectionResult& result) {
    NearestSearch toFirst;
    NearestSearch toLast;
    for (int32_t j = 1; j <= surveyed.pointCount; ++j) {
        const ProfilePoint& p = surveyed.point(j);
        if (toFirst.offer(result.demFirst, p)) result.nearFirst = j;
        if (toLast.offer(result.demLast, p)) result.nearLast = j;
    }
}

// With nearFirst 0 (no point nearer than 1e9 to demFirst) the stretch has no
// start, and the area stays 0.
void measureSurveyedArea(const SectionProfile& surveyed, WetFlagLookup& wet,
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
        area = area +
               ((w * ((from.z + to.z) - result.minLevel * 2)) / 2) * (to.station - from.station);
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

// Along a surveyed section r mostly rises, so the search starts from the
// previous answer and gallops; the answer, the first entry whose running
// maximum reaches r, is the same whatever the search path.
double WetFlagLookup::at(double r) {
    if (entryCount_ < 1) return 0.0;
    const WetStationEntry& last = table_.entry(entryCount_);
    if (r > last.endStation) return last.wetFlag;
    const double* m = runningMaximum_;
    int32_t n = entryCount_;
    int32_t c = cursor_;
    int32_t low = 0;
    int32_t high = n - 1;  // m[n - 1] >= r, since r is at most the last endStation
    if (m[c] >= r) {
        high = c;
        int32_t step = 1;
        while (high - step >= 0 && m[high - step] >= r) {
            high -= step;
            step *= 2;
        }
        low = std::max(high - step + 1, 0);
    } else {
        low = c + 1;
        int32_t step = 1;
        while (c + step < n - 1 && m[c + step] < r) {
            low = c + step + 1;
            step *= 2;
        }
        high = std::min(c + step, n - 1);
    }
    const double* firstReaching = std::lower_bound(m + low, m + high + 1, r);
    cursor_ = static_cast<int32_t>(firstReaching - m);
    return table_.entries[cursor_].wetFlag;
}

void alignSurveyedSection(const SectionProfile& surveyed, const SectionProfile& dem,
                          SectionResult& result, const WetStationTable& wetTable,
                          double* runningMaximum) {
    findNearestPoints(surveyed, result);
    WetFlagLookup wet(wetTable, std::max(dem.pointCount - 1, 0), runningMaximum);
    measureSurveyedArea(surveyed, wet, result);
}

void alignSurveyedSections(const ProfileSet& surveyedSet, const ProfileSet& demSet,
                           SectionResults& results, const WetStationTables& wetTables,
                           const RunThreads& threads) {
    int32_t n = surveyedSet.sectionCount;
    SectionWalk walk(n, pointsOf(surveyedSet, n), threads);
    walk.run(
        [&](int32_t s, unsigned) { findNearestPoints(surveyedSet.section(s), results.of(s)); });
    // One running maximum per worker of the walk.
    auto runningMaxima =
        std::make_unique<double[]>(std::size_t{walk.workers()} * std::size_t{MaxPointsPerSection});
    walk.run([&](int32_t s, unsigned worker) {
        int32_t entryCount = std::max(demSet.section(s).pointCount - 1, 0);
        double* runningMaximum = runningMaxima.get() + std::size_t{worker} * MaxPointsPerSection;
        WetFlagLookup wet(wetTables.of(s), entryCount, runningMaximum);
        measureSurveyedArea(surveyedSet.section(s), wet, results.of(s));
    });
}

}  // namespace trelvane
