#include "burn/self_check.h"

#include <cmath>

#include "offset/dem_analysis.h"
#include "offset/offsets.h"
#include "offset/surveyed_area.h"
#include "pointfiles/densify_steps.h"
#include "run/run_state.h"
#include "textio/number_conversion.h"

namespace trelvane::burn {

namespace {

ProfilePoint step(const ProfilePoint& from, const ProfilePoint& to, int k) {
    return {asWritten(stepValue(from.x, to.x - from.x, k)),
            asWritten(stepValue(from.y, to.y - from.y, k)),
            asWritten(stepValue(from.station, to.station - from.station, k)),
            asWritten(stepValue(from.z, to.z - from.z, k))};
}

// Profiles of one section at a time in section 1 of sets of their own: a
// set is mostly untouched memory, so these cost the pages of one section.
struct ScratchRun {
    ProfileSet& surveyed = allocateZeroFilled<ProfileSet>();
    ProfileSet& dem = allocateZeroFilled<ProfileSet>();
    SectionResults& results = allocateZeroFilled<SectionResults>();
    WetStationTables& wetTables = allocateZeroFilled<WetStationTables>();
};

ScratchRun& scratchRun() {
    thread_local ScratchRun run;
    return run;
}

void loadSection(ProfileSet& set, const std::vector<ProfilePoint>& points, bool keepThalweg) {
    set.sectionCount = 1;
    set.section(1) = SectionProfile{};
    for (std::size_t i = 0; i < points.size() && i < MaxPointsPerSection; ++i) {
        if (i == 0) {
            startSection(set, 1, points[i], keepThalweg);
        } else {
            appendPoint(set, 1, points[i], keepThalweg);
        }
    }
}

}  // namespace

double asWritten(double value) {
    char text[formatFixedCapacity(9, 3) + 1];
    int length = formatFixed(value, 9, 3, text);
    return parseReal(std::string_view(text, static_cast<std::size_t>(length))).value;
}

std::vector<ProfilePoint> densifiedPoints(const std::vector<ProfilePoint>& points) {
    std::vector<ProfilePoint> out;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        for (int k = 1; k <= DensifySteps; ++k) out.push_back(step(points[i], points[i + 1], k));
    }
    if (!points.empty()) {
        const ProfilePoint& last = points.back();
        out.push_back(
            {asWritten(last.x), asWritten(last.y), asWritten(last.station), asWritten(last.z)});
    }
    return out;
}

std::optional<double> runOffset(const std::vector<ProfilePoint>& surveyedDensified,
                                const std::vector<ProfilePoint>& demDensified) {
    ScratchRun& run = scratchRun();
    loadSection(run.surveyed, surveyedDensified, true);
    loadSection(run.dem, demDensified, false);
    run.results.of(1) = SectionResult{};
    // One section: the plain loop, whatever the threads.
    const RunThreads oneThread;
    analyseDemSections(run.surveyed, run.dem, run.results, run.wetTables, oneThread);
    alignSurveyedSections(run.surveyed, run.dem, run.results, run.wetTables, oneThread);
    const SectionResult& r = run.results.of(1);
    if (r.wetWidth == 0.0) return std::nullopt;
    double offset = computedOffset(r);
    if (!std::isfinite(offset)) return std::nullopt;
    return usedOffset(offset);
}

double allowedResidual(double offsetBefore) {
    return std::fmax(0.02, 0.05 * offsetBefore);
}

SectionCheck checkSection(const SectionInput& section, const SectionFrame& frame,
                          const PlanGrid& grid, const Sampling& sample) {
    SectionCheck check;
    check.number = section.number;
    check.offsetBefore = section.usedOffset;
    std::vector<gis::PlanPoint> plan;
    for (const ProfilePoint& p : section.dem) plan.push_back({p.x, p.y});
    std::vector<gis::Sample> samples = sample(plan);
    double sumOfSquares = 0;
    for (std::size_t i = 0; i < section.dem.size(); ++i) {
        ProfilePoint p = section.dem[i];
        if (samples[i].status != gis::SampleStatus::level) {
            check.sampledOff = true;
        } else {
            p.z = asWritten(samples[i].level);
        }
        check.burned.push_back(p);
        double chainage = nearestChainage(frame.vertices, grid.toLocal(p.x, p.y));
        if (chainage < frame.knots[1] || chainage > frame.knots[3]) continue;
        double residual = p.z - pointAtChainage(frame, chainage).z;
        sumOfSquares += residual * residual;
        ++check.pointsUnderWater;
    }
    if (check.pointsUnderWater > 0) {
        check.rmsUnderWater = std::sqrt(sumOfSquares / static_cast<double>(check.pointsUnderWater));
    }
    check.offsetAfter = runOffset(densifiedPoints(section.surveyed), densifiedPoints(check.burned));
    check.passes = check.offsetAfter && *check.offsetAfter <= allowedResidual(check.offsetBefore);
    return check;
}

}  // namespace trelvane::burn
