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

// Profiles of one section at a time in section 1 of sets of their own, one
// per thread: a set is mostly untouched memory, so these cost the pages of
// one section.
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

// The points again through the store's own updates, so that minZ and the
// thalweg are those of the loading.
void loadSection(ProfileSet& set, const SectionProfile& profile, bool keepThalweg) {
    set.sectionCount = 1;
    for (int32_t i = 1; i <= profile.pointCount; ++i) {
        if (i == 1) {
            startSection(set, 1, profile.point(i), keepThalweg);
        } else {
            appendPoint(set, 1, profile.point(i), keepThalweg);
        }
    }
    if (profile.pointCount == 0) set.section(1).pointCount = 0;
}

}  // namespace

double asWritten(double value) {
    char text[formatFixedCapacity(9, 3) + 1];
    int length = formatFixed(value, 9, 3, text);
    return parseReal(std::string_view(text, static_cast<std::size_t>(length))).value;
}

std::vector<double> densifiedLevels(const std::vector<double>& levels) {
    std::vector<double> out;
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        for (int k = 1; k <= DensifySteps; ++k) {
            out.push_back(asWritten(stepValue(levels[i], levels[i + 1] - levels[i], k)));
        }
    }
    if (!levels.empty()) out.push_back(asWritten(levels.back()));
    return out;
}

std::optional<double> runOffset(const SectionProfile& surveyedDensified,
                                const SectionProfile& demDensified) {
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

SectionCheck sampleSection(const SectionInput& section, const SectionFrame& frame,
                           const PlanGrid& grid, const Sampling& sample) {
    SectionCheck check;
    check.number = section.number;
    check.offsetBefore = section.usedOffset;
    std::vector<gis::PlanPoint> plan;
    for (const ProfilePoint& p : section.dem) plan.push_back({p.x, p.y});
    std::vector<gis::Sample> samples = sample(plan);
    double sumOfSquares = 0;
    int segment = -1;
    for (std::size_t i = 0; i < section.dem.size(); ++i) {
        ProfilePoint p = section.dem[i];
        if (samples[i].status != gis::SampleStatus::level) {
            check.sampledOff = true;
        } else {
            p.z = asWritten(samples[i].level);
        }
        check.burned.push_back(p);
        double chainage = nearestChainageNear(frame.vertices, grid.toLocal(p.x, p.y), segment);
        if (chainage < frame.knots[1] || chainage > frame.knots[3]) continue;
        double residual = p.z - pointAtChainage(frame, chainage).z;
        sumOfSquares += residual * residual;
        ++check.pointsUnderWater;
    }
    if (check.pointsUnderWater > 0) {
        check.rmsUnderWater = std::sqrt(sumOfSquares / static_cast<double>(check.pointsUnderWater));
    }
    return check;
}

void checkOffsets(const RunFolder& folder, std::vector<SectionCheck>& checks) {
    SectionVisitor visitor;
    visitor.start = [](const SectionCounts&) {};
    visitor.visit = [&](const SectionReading& reading) {
        if (!reading.surveyedListed || reading.section > static_cast<int32_t>(checks.size())) {
            return;
        }
        SectionCheck& check = checks[static_cast<std::size_t>(reading.section - 1)];
        std::vector<double> levels;
        for (const ProfilePoint& p : check.burned) levels.push_back(p.z);
        std::vector<double> densified = densifiedLevels(levels);
        if (static_cast<int32_t>(densified.size()) != reading.dem.pointCount) return;
        thread_local SectionProfile& burned = allocateZeroFilled<SectionProfile>();
        burned.pointCount = reading.dem.pointCount;
        for (int32_t i = 0; i < burned.pointCount; ++i) {
            burned.points[i] = reading.dem.points[i];
            burned.points[i].z = densified[static_cast<std::size_t>(i)];
        }
        check.offsetAfter = runOffset(reading.surveyed, burned);
        check.passes =
            check.offsetAfter && *check.offsetAfter <= allowedResidual(check.offsetBefore);
    };
    visitSections(folder, visitor, VisitThreads::one);
}

}  // namespace trelvane::burn
