/*
 * Works out what offset each section keeps after the burn and whether it is small enough.
 * checkOfSamples comes first and turns the raster samples into two rounded level lists per
 * section, burned and surveyed. checkOffset then densifies each list, puts it on the densified DEM
 * profile and takes it through the run's own analysis in a scratch. The densified profiles come
 * from the sections where they were kept, otherwise from the run folder read again, and
 * offsetsKnown marks the checks that are done. A caller uses checkOffsets for everything, or
 * checkKeptOffsets on separate ranges and checkOtherOffsets after the last of them.
 */
#include "burn/self_check.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include "offset/dem_analysis.h"
#include "offset/offsets.h"
#include "offset/section_walk.h"
#include "offset/surveyed_area.h"
#include "pointfiles/densify_steps.h"
#include "run/run_state.h"
#include "textio/number_conversion.h"
#include "textio/power_of_ten.h"

namespace trelvane::burn {

namespace {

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
    // Without a first point startSection is not called, and the section would keep the count of
    // the profile loaded before it.
    if (profile.pointCount == 0) set.section(1).pointCount = 0;
}

// The run's offset of the section whose surveyed profile is loaded in the
// scratch, with this densified DEM profile.
std::optional<double> offsetOfLoaded(const SectionProfile& demDensified, CheckScratch& scratch) {
    ProfileSet& demSet = *scratch.demSet;
    loadSection(demSet, demDensified, false);
    // The scratch serves one section after another, so the result of the last one is cleared
    // first.
    scratch.results->of(1) = SectionResult{};
    // One section: the plain loop, whatever the threads.
    const RunThreads oneThread;
    analyseDemSections(*scratch.surveyedSet, demSet, *scratch.results, *scratch.wetTables,
                       oneThread);
    alignSurveyedSections(*scratch.surveyedSet, demSet, *scratch.results, *scratch.wetTables,
                          oneThread);
    const SectionResult& r = scratch.results->of(1);
    // None, for no wet width here or an offset that is not finite below, makes checkOffset fail
    // the section.
    if (r.wetWidth == 0.0) return std::nullopt;
    double offset = computedOffset(r);
    if (!std::isfinite(offset)) return std::nullopt;
    return usedOffset(offset);
}

// The run's offset of one section, its surveyed profile loaded, with the
// DEM profile's levels those densified from `levels`.
std::optional<double> offsetWithLevels(const SectionProfile& dem, const std::vector<double>& levels,
                                       CheckScratch& scratch) {
    std::vector<double> densified = densifiedLevels(levels);
    // Levels and points are paired by index, so the counts must agree: with 20 steps a segment, 3
    // levels give 41 points. Otherwise there is no offset.
    if (static_cast<int32_t>(densified.size()) != dem.pointCount) return std::nullopt;
    // Written to a profile of its own, because `dem` is needed unchanged for the second list of
    // levels. Only z is replaced; the positions stay.
    SectionProfile& replaced = *scratch.burned;
    replaced.pointCount = dem.pointCount;
    for (int32_t i = 0; i < replaced.pointCount; ++i) {
        replaced.points[i] = dem.points[i];
        replaced.points[i].z = densified[static_cast<std::size_t>(i)];
    }
    return offsetOfLoaded(replaced, scratch);
}

// The offsets after the burn and of the survey itself of one section, on
// its surveyed profile loaded once.
void checkOffset(const SectionProfile& surveyed, const SectionProfile& dem, SectionCheck& check,
                 CheckScratch& scratch) {
    loadSection(*scratch.surveyedSet, surveyed, true);
    std::vector<double> levels;
    for (const ProfilePoint& p : check.burned) levels.push_back(p.z);
    check.offsetAfter = offsetWithLevels(dem, levels, scratch);
    check.offsetOfSurvey = offsetWithLevels(dem, check.surveyedLevels, scratch);
    // With 1.0 before, 0.05 is allowed. An offset of 0.12 after then fails, but if the survey
    // itself keeps 0.09 the difference of 0.03 sets passesAboveSurvey.
    double allowed = allowedResidual(check.offsetBefore);
    check.passes = check.offsetAfter && *check.offsetAfter <= allowed;
    check.passesAboveSurvey = !check.passes && check.offsetAfter && check.offsetOfSurvey &&
                              *check.offsetAfter - *check.offsetOfSurvey <= allowed;
    // Set even when an offset is none, so that the section is not worked out again from the
    // folder.
    check.offsetsKnown = true;
}

// The offsets of the sections still without them, from the folder read
// again.
void readAgain(const RunFolder& folder, std::vector<SectionCheck>& checks) {
    // One scratch for the whole visit, which the visitor can share only because the visit runs on
    // one thread.
    CheckScratch scratch;
    SectionVisitor visitor;
    visitor.start = [](const SectionCounts&) {};
    visitor.visit = [&](const SectionReading& reading) {
        // Sections count from 1 in the folder and from 0 in `checks`.
        auto i = static_cast<std::size_t>(reading.section - 1);
        if (!reading.surveyedListed || i >= checks.size()) return;
        if (checks[i].offsetsKnown) return;
        checkOffset(reading.surveyed, reading.dem, checks[i], scratch);
    };
    visitSections(folder, visitor, VisitThreads::one);
}

}  // namespace

// The field's units, |value| x 1000 rounded, taken straight from the
// product where formatFixed itself does (its away-from-ties path: a
// magnitude from 2^-14 up to 2^36, the product far enough from a tie), and
// read back as the reader reads "I.FFF": the whole number of its digits,
// which is the units, times the pair of 10^-3, with the field's sign.
// Elsewhere the field is written and read.
double asWritten(double value) {
    constexpr uint64_t signBit = uint64_t{1} << 63;
    constexpr uint64_t lowest = std::bit_cast<uint64_t>(0x1p-14);
    constexpr uint64_t beyond = std::bit_cast<uint64_t>(0x1p36);
    uint64_t magnitudeBits = std::bit_cast<uint64_t>(value) & ~signBit;
    // One unsigned comparison for both bounds: a magnitude below the lowest wraps round to a huge
    // number and fails too. Zero, infinity and NaN all fall outside and take the written path.
    if (magnitudeBits - lowest < beyond - lowest) {
        double product = std::bit_cast<double>(magnitudeBits) * 1000.0;
        auto whole = static_cast<int64_t>(product);
        double fraction = product - static_cast<double>(whole);
        // Close to a tie the rounding of the product could decide the last digit, so such values
        // are written instead: 0.0625 gives 62.5 and goes that way. 1.2346 gives 1234.6, rounds to
        // 1235 units and reads as 1.235.
        if (std::fabs(fraction - 0.5) > product * 0x1p-48) {
            auto units = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1u : 0u);
            double read = multiplyByPair(static_cast<double>(units), PowerOfTenPairs.negative[3]);
            return value < 0 ? -read : read;
        }
    }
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
    // The last level starts no segment and is added by itself. A single level gives one value, an
    // empty list none.
    if (!levels.empty()) out.push_back(asWritten(levels.back()));
    return out;
}

double allowedResidual(double offsetBefore) {
    // The two bounds meet at an offset before of 0.4; below it the fixed 0.02 holds, so 0.3 is
    // allowed 0.02 and not 0.015.
    return std::fmax(0.02, 0.05 * offsetBefore);
}

std::vector<gis::Sample> sampleDemPoints(const SectionInput& section, gis::RasterSampler& sampler) {
    std::vector<gis::PlanPoint> plan;
    // The run's own plan coordinates, not the local ones of the frame.
    for (const ProfilePoint& p : section.dem) plan.push_back({p.x, p.y});
    return sampler.sample(plan);
}

// Needs one sample for each DEM point, in the same order, as they are paired by index.
SectionCheck checkOfSamples(const SectionInput& section, const SectionFrame& frame,
                            const PlanGrid& grid, const std::vector<gis::Sample>& samples) {
    SectionCheck check;
    check.number = section.number;
    check.offsetBefore = section.usedOffset;
    double sumOfSquares = 0;
    int segment = -1;
    for (std::size_t i = 0; i < section.dem.size(); ++i) {
        ProfilePoint p = section.dem[i];
        if (samples[i].status != gis::SampleStatus::level) {
            // The point keeps its DEM level, and still counts in the offset and the RMS.
            check.sampledOff = true;
        } else {
            p.z = asWritten(samples[i].level);
        }
        check.burned.push_back(p);
        // `segment` carries the search on from the point before; starting at -1, the first point
        // searches the whole line.
        double chainage = nearestChainageNear(frame.vertices, grid.toLocal(p.x, p.y), segment);
        double surveyed = pointAtChainage(frame, chainage).z;
        check.surveyedLevels.push_back(asWritten(std::fmin(section.dem[i].z, surveyed)));
        // Only the RMS leaves out points beyond the water edges. The test has to stand after both
        // lists are filled, since the densifying needs a level for every DEM point.
        if (chainage < frame.knots[1] || chainage > frame.knots[3]) continue;
        double residual = p.z - surveyed;
        sumOfSquares += residual * residual;
        ++check.pointsUnderWater;
    }
    // With no point between the edges the RMS stays 0 instead of dividing by 0.
    if (check.pointsUnderWater > 0) {
        check.rmsUnderWater = std::sqrt(sumOfSquares / static_cast<double>(check.pointsUnderWater));
    }
    return check;
}

namespace {

// Both profiles are needed for an offset, so a section with only one of them counts as not kept.
bool isKept(const std::vector<SectionInput>& sections, std::size_t i) {
    return i < sections.size() && sections[i].surveyedDensified.kept() &&
           sections[i].demDensified.kept();
}

void letGoOfKept(SectionInput& section) {
    section.surveyedDensified = CompactProfile{};
    section.demDensified = CompactProfile{};
}

void checkKept(SectionInput& section, SectionCheck& check, std::unique_ptr<CheckScratch>& scratch) {
    // Made at the first kept section, so a worker or piece that meets none allocates nothing.
    if (!scratch) scratch = std::make_unique<CheckScratch>();
    section.surveyedDensified.restore(*scratch->surveyed);
    section.demDensified.restore(*scratch->dem);
    checkOffset(*scratch->surveyed, *scratch->dem, check, *scratch);
    // Only after the offsets are stored: the profiles cannot be restored once they are let go.
    letGoOfKept(section);
}

}  // namespace

bool checkKeptOffsets(std::vector<SectionInput>& sections, std::vector<SectionCheck>& checks,
                      std::size_t first, std::size_t last, CheckScratches& scratches) {
    std::unique_ptr<CheckScratch> scratch = scratches.take();
    bool everyKept = true;
    for (std::size_t i = first; i < last && i < checks.size(); ++i) {
        if (isKept(sections, i)) {
            checkKept(sections[i], checks[i], scratch);
        } else {
            // The check keeps offsetsKnown false, by which checkOtherOffsets finds it.
            everyKept = false;
        }
    }
    // A piece that got no scratch and made none has nothing to hand back.
    if (scratch) scratches.give(std::move(scratch));
    return everyKept;
}

void checkOtherOffsets(const RunFolder& folder, std::vector<SectionInput>& sections,
                       std::vector<SectionCheck>& checks) {
    bool everyKnown = true;
    for (const SectionCheck& check : checks) everyKnown = everyKnown && check.offsetsKnown;
    // One reading of the folder serves all the sections still open, and is left out when there are
    // none.
    if (!everyKnown) readAgain(folder, checks);
    for (SectionInput& section : sections) letGoOfKept(section);
}

void checkOffsets(const RunFolder& folder, std::vector<SectionInput>& sections,
                  std::vector<SectionCheck>& checks, unsigned threads) {
    // Gathered beforehand so that the walk shares out only sections with work to do.
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        if (isKept(sections, i)) kept.push_back(i);
    }
    SectionWalk walk(static_cast<int32_t>(kept.size()), threads);
    // A slot for each worker, so that no two threads work in the same scratch and no lock is
    // needed.
    std::vector<std::unique_ptr<CheckScratch>> scratches(walk.workers());
    walk.run([&](int32_t k, unsigned worker) {
        // The walk counts from 1, the list from 0.
        std::size_t i = kept[static_cast<std::size_t>(k - 1)];
        checkKept(sections[i], checks[i], scratches[worker]);
    });
    checkOtherOffsets(folder, sections, checks);
}

}  // namespace trelvane::burn
