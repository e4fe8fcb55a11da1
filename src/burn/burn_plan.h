// What to burn: the frame of every section, the strip of every consecutive
// pair that passes the guards, and what the summary says about each pair.
//
// Pairs run from section s - 1 to section s in the order of the thalweg
// file. A pair whose sections cross, or whose map folds, is not burned and
// gets a warning naming both sections and the place. Consecutive sections
// drawn in opposite directions are matched by their ends, and noted. With
// an extension, the end sections' shape is carried that far beyond them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "burn/block_burn.h"
#include "burn/pair_strip.h"
#include "burn/plan_grid.h"
#include "burn/run_sections.h"
#include "burn/section_frame.h"
#include "burn/water_record.h"

namespace trelvane::burn {

struct PairReport {
    int32_t lower = 0;
    int32_t upper = 0;
    bool burned = false;
    bool carried = false;             // an end section's shape carried on
    bool opposite = false;            // its sections are drawn in opposite directions
    std::string warning;              // why it is not burned
    std::vector<LocalPoint> outline;  // the area it encloses (see outlinePairs)
    StripEffect effect;               // what it did, summed over the blocks
};

// The strips point at their neighbours among `strips`, so a plan moves but
// is never copied.
struct BurnPlan {
    BurnPlan() = default;
    BurnPlan(const BurnPlan&) = delete;
    BurnPlan& operator=(const BurnPlan&) = delete;
    BurnPlan(BurnPlan&&) = default;
    BurnPlan& operator=(BurnPlan&&) = default;

    std::vector<SectionFrame> frames;    // one per section, in order
    std::vector<PairStrip> strips;       // the pairs to burn
    std::vector<std::size_t> stripPair;  // the pair of each strip
    std::vector<PairReport> pairs;
};

// The share of each DEM point's bilinear weight on raster cells at or below
// a level (see RasterSampler::shareAtOrBelow), asked by worker 0 ..
// shareWorkers - 1 of the planning, for samplers of their own.
using WaterShares = std::function<std::vector<double>(const std::vector<ProfilePoint>& points,
                                                      double level, unsigned worker)>;

struct PlanRules {
    double tolerance = 0.05;
    double extendEnds = 0;
    WaterShares waterShares;    // none: the water width of the DEM profile's levels
    unsigned shareWorkers = 1;  // the water widths are worked out on these
    unsigned threads = 1;       // the frames and the pairs on these
    // The water surfaces that the raster keeps from an earlier burn; none:
    // every section's comes from its DEM profile.
    const WaterRecords* recorded = nullptr;
};

// The frame of every section, with its water width when the rules give
// waterShares. GisError naming the section (and `raster`) when a section
// lacks the points for a frame or lies off the raster (columns x rows cells).
BurnPlan planFrames(const std::vector<SectionInput>& sections, const PlanGrid& grid, int columns,
                    int rows, const PlanRules& rules, const std::string& raster);

// The pairs of a plan's frames, and the strips of those that pass the
// guards; waterShares is not asked any more.
void planPairs(BurnPlan& plan, const PlanGrid& grid, const PlanRules& rules);

// Gives each pair between two sections its outline, which planBurn leaves
// to be made once the strips are let go: together they would take their
// room twice over while the raster is burned.
void outlinePairs(BurnPlan& plan, unsigned threads);

// "section 3 (id XS-3)", or "section 3" when the id is the number itself.
std::string sectionName(const SectionInput& section);

// The plan position of a local one, three decimals: "x 1234.500, y 567.250".
std::string placeText(const PlanGrid& grid, LocalPoint p);

}  // namespace trelvane::burn
