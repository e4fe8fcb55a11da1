// The burn's check of itself: the burned raster sampled at the run's DEM
// points with the sampler that prepare uses, the levels rounded as the point
// files write them (three decimals), the profile densified and each offset
// worked out again by the run's own steps.
//
// A section passes when its offset after the burn is at most the larger of
// 2 cm and 5 % of its offset before. The RMS compares, at the DEM points
// between the section's water edges, the burned level with the surveyed one
// at the nearest point of the surveyed line.
//
// Beside it, the offset that the run keeps for the surveyed levels
// themselves: each DEM level replaced by the lower of it and the surveyed
// level at the nearest point of the surveyed line, which is what a burn
// right at every DEM point gives. The run counts the last surveyed step as
// dry when the DEM's higher end is its last point, so a section whose last
// surveyed segment is long and high above the bed keeps an offset that no
// burn faithful to the survey removes; a section that fails only by that
// much is named apart.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "burn/run_sections.h"
#include "burn/section_frame.h"
#include "gis/raster_sampler.h"
#include "parallel/shelf.h"
#include "run/run_state.h"
#include "store/profile_store.h"

namespace trelvane::burn {

struct SectionCheck {
    int32_t number = 0;
    double offsetBefore = 0;            // as the run used it
    std::optional<double> offsetAfter;  // none: the wet width is 0 after the burn
    double rmsUnderWater = 0;
    std::size_t pointsUnderWater = 0;
    std::vector<ProfilePoint> burned;  // the DEM points with their burned levels, rounded
    bool sampledOff = false;           // a DEM point fell on nodata or off the raster
    bool passes = false;               // set once the offset after is known
    // The lower of each DEM level and the surveyed one there, rounded, and
    // the offset that the run works out from them; none for a wet width of 0.
    std::vector<double> surveyedLevels;
    std::optional<double> offsetOfSurvey;
    // Fails, but is within the bound above the offset of the survey itself.
    bool passesAboveSurvey = false;
    bool offsetsKnown = false;  // the offsets after and of the survey are worked out
};

// The value that a point file field Fixed(9,3) gives back when read.
double asWritten(double value);

// The densified levels that the densifier writes for a section whose input
// points have these levels, as the run reads them back: 20 per segment and
// the last.
std::vector<double> densifiedLevels(const std::vector<double>& levels);

// The largest residual a section may keep.
double allowedResidual(double offsetBefore);

// The burned raster at the section's DEM points, in their order.
std::vector<gis::Sample> sampleDemPoints(const SectionInput& section, gis::RasterSampler& sampler);

// The section's burned levels, rounded, from those samples, and the RMS
// under the water; the offsets come after, from checkOffsets.
SectionCheck checkOfSamples(const SectionInput& section, const SectionFrame& frame,
                            const PlanGrid& grid, const std::vector<gis::Sample>& samples);

// Every section's offset after the burn, on `threads` threads: each DEM
// profile's levels replaced by the densified burned ones, the densified
// profiles those that the reading kept, or, for a section of which it kept
// none, those of the run folder read again (on one thread: a folder whose
// values the reading cannot keep is rare). The kept profiles are let go
// after.
void checkOffsets(const RunFolder& folder, std::vector<SectionInput>& sections,
                  std::vector<SectionCheck>& checks, unsigned threads);

// One section at a time in section 1 of sets of its own, and its densified
// profiles: what one thread of the check works in. Each part is of the run
// state's full capacity, zero-filled on first touch: mostly untouched
// memory, so that it costs the pages of one section.
struct CheckScratch {
    ZeroFilled<ProfileSet> surveyedSet;
    ZeroFilled<ProfileSet> demSet;
    ZeroFilled<SectionResults> results;
    ZeroFilled<WetStationTables> wetTables;
    ZeroFilled<SectionProfile> surveyed;
    ZeroFilled<SectionProfile> dem;
    ZeroFilled<SectionProfile> burned;
};

// The scratch that the pieces below work in, each taken by one piece at a
// time and handed out again when it is done: a scratch costs its pages
// once, not once a piece.
using CheckScratches = Shelf<std::unique_ptr<CheckScratch>>;

// The same in pieces, for work shared out by the caller. The offsets of the
// sections first .. last - 1 (0-based) whose densified profiles the reading
// kept, in scratch that the piece takes from `scratches` for its time, so
// that pieces may run side by side on sections apart; each section's kept
// profiles are let go once its offsets are known. Gives whether the reading
// kept every section of the piece, whose checks are then complete.
bool checkKeptOffsets(std::vector<SectionInput>& sections, std::vector<SectionCheck>& checks,
                      std::size_t first, std::size_t last, CheckScratches& scratches);
// Once every piece is done: the offsets of the sections that are still
// without them, of which the reading kept no profiles, and every kept
// profile let go.
void checkOtherOffsets(const RunFolder& folder, std::vector<SectionInput>& sections,
                       std::vector<SectionCheck>& checks);

}  // namespace trelvane::burn
