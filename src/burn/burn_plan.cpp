/*
 * Turns the sections into a burn plan in two calls that depend on each other. planFrames validates
 * the sections, settles their directions and builds one frame each; planPairs then reads those
 * frames and appends a report for each pair, plus a strip for each pair that passes. Workers write
 * only to elements set aside for them, while the plan's lists grow on the calling thread, so the
 * result keeps the order of the sections whatever the thread count. outlinePairs needs the frames
 * and reports but not the strips.
 */
#include "burn/burn_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "gis/gis_error.h"
#include "offset/section_walk.h"

namespace trelvane::burn {

namespace {

using gis::GisError;

// A position this many cells beyond the border is still on it.
constexpr double BorderSlack = 1e-9;

std::string metres(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The place in first means something only when any is true.
struct Overshoot {
    double largest = 0;
    bool any = false;
    LocalPoint first;
};

// Pixel positions run from 0 to columns, so a point exactly on the far edge is still on the
// raster. With 100 columns, pixel 102.5 gives dp 2.5 and pixel -1 gives dp -1; a point inside
// leaves off untouched.
void measureOff(const PlanGrid& grid, int columns, int rows, LocalPoint p, Overshoot& off) {
    PixelPoint at = grid.pixelOf(p);
    double dp = at.pixel < -BorderSlack            ? at.pixel
                : at.pixel > columns + BorderSlack ? at.pixel - columns
                                                   : 0;
    double dl = at.line < -BorderSlack         ? at.line
                : at.line > rows + BorderSlack ? at.line - rows
                                               : 0;
    if (dp == 0 && dl == 0) return;
    LocalPoint step = grid.localOf({dp, dl});
    double distance = std::hypot(step.x, step.y);
    if (!off.any) off.first = p;
    off.any = true;
    off.largest = std::fmax(off.largest, distance);
}

void checkOnRaster(const SectionInput& section, const PlanGrid& grid, int columns, int rows,
                   const std::string& raster) {
    // Surveyed points are measured before DEM points, so the place named is a surveyed point
    // whenever one is off, while the largest distance covers both.
    Overshoot off;
    for (const ProfilePoint& p : section.surveyed) {
        measureOff(grid, columns, rows, grid.toLocal(p.x, p.y), off);
    }
    for (const ProfilePoint& p : section.dem) {
        measureOff(grid, columns, rows, grid.toLocal(p.x, p.y), off);
    }
    if (!off.any) return;
    throw GisError(raster + ": " + sectionName(section) + " lies off the raster by up to " +
                   metres(off.largest) + " m (first outside at " + placeText(grid, off.first) +
                   ")");
}

void checkPoints(const SectionInput& section) {
    if (section.surveyed.size() < 2) {
        throw GisError(sectionName(section) + ": " + std::to_string(section.surveyed.size()) +
                       " surveyed point(s); the burn needs at least 2");
    }
    if (section.dem.empty()) throw GisError(sectionName(section) + ": no DEM points");
}

// The upper section is walked backwards so that the ring goes round the area: a, b below and c, d
// above give a, b, d, c. Both frames must run the same way across, and the first point is not
// repeated at the end.
std::vector<LocalPoint> outlineOf(const SectionFrame& lower, const SectionFrame& upper) {
    std::vector<LocalPoint> ring;
    for (const FrameVertex& v : lower.vertices) ring.push_back(v.at);
    for (auto v = upper.vertices.rbegin(); v != upper.vertices.rend(); ++v) ring.push_back(v->at);
    return ring;
}

std::string problemText(const PairCheck& check, const PairReport& pair, const PlanGrid& grid) {
    std::string names =
        "sections " + std::to_string(pair.lower) + " and " + std::to_string(pair.upper);
    if (check.problem == PairProblem::crossing) {
        return names + " cross at " + placeText(grid, check.place) + ": the pair is not burned";
    }
    // Every problem other than a crossing is worded as a fold, so a new kind needs a branch of its
    // own above.
    return names + " fold the map between them at " + placeText(grid, check.place) +
           ": the pair is not burned";
}

// A pair worked out on its own, to be added to the plan in order.
struct PlannedPair {
    PairReport report;
    // Empty exactly when report.burned is false.
    std::optional<PairStrip> strip;
};

PlannedPair planPair(const SectionFrame& lower, const SectionFrame& upper, bool carried,
                     const PlanGrid& grid) {
    PlannedPair planned;
    PairReport& pair = planned.report;
    pair.lower = lower.number;
    pair.upper = upper.number;
    pair.carried = carried;
    // A carried frame is not a drawn section, so its pair is never noted; two sections that are
    // both reversed agree with each other.
    pair.opposite = !carried && lower.reversed != upper.reversed;
    // The carried frame lives only inside planPairs, so its outline has to be made now:
    // outlinePairs could not find the frame later.
    if (carried) pair.outline = outlineOf(lower, upper);
    PairStrip strip = pairStrip(lower, upper, grid);
    if (std::optional<PairCheck> check = checkPair(lower, upper, strip, grid)) {
        pair.warning = problemText(*check, pair, grid);
    } else {
        pair.burned = true;
        planned.strip = std::move(strip);
    }
    return planned;
}

void addPair(BurnPlan& plan, PlannedPair&& planned) {
    if (planned.strip) {
        plan.strips.push_back(std::move(*planned.strip));
        // The index is taken before the report is pushed, so it is the one the report is about to
        // get. If pair 0 was skipped and pair 1 burned, stripPair[0] is 1.
        plan.stripPair.push_back(plan.pairs.size());
    }
    plan.pairs.push_back(std::move(planned.report));
}

void addPair(BurnPlan& plan, const SectionFrame& lower, const SectionFrame& upper, bool carried,
             const PlanGrid& grid) {
    addPair(plan, planPair(lower, upper, carried, grid));
}

// Each strip learns the burned strip on the far side of each of its
// sections; the strips stay where they are from here on.
void linkNeighbours(std::vector<PairStrip>& strips) {
    for (std::size_t k = 1; k < strips.size(); ++k) {
        // Strips next to each other in the list need not share a section: with pair 2 to 3
        // skipped, the strips of 1 to 2 and 3 to 4 stay unlinked.
        if (strips[k - 1].upper != strips[k].lower) continue;
        strips[k - 1].after = &strips[k];
        strips[k].before = &strips[k - 1];
    }
}

SectionFrame frameOf(const SectionInput& section, bool reversed, const PlanRules& rules,
                     const PlanGrid& grid) {
    std::optional<RecordedWater> water;
    if (rules.recorded != nullptr) water = rules.recorded->find(section);
    // The pointer refers to a local, so it is good only during this call.
    return sectionFrame(section, reversed, rules.tolerance, grid, water ? &*water : nullptr);
}

// The water widths on the workers that sample the DEM, each taking a
// stretch of consecutive sections, which sample the same few blocks: a
// block is decoded again only where two stretches meet.
void takeWaterWidths(BurnPlan& plan, const std::vector<SectionInput>& sections,
                     const PlanRules& rules) {
    const std::size_t n = sections.size();
    const std::size_t stretches = std::min<std::size_t>(n, std::max(rules.shareWorkers, 1u));
    SectionWalk(static_cast<int32_t>(stretches), rules.shareWorkers)
        .run([&](int32_t k, unsigned worker) {
            auto r = static_cast<std::size_t>(k - 1);
            // The integer bounds cover each section once: 10 sections in 4 stretches split at 0,
            // 2, 5, 7 and 10.
            for (std::size_t s = r * n / stretches; s < (r + 1) * n / stretches; ++s) {
                SectionFrame& frame = plan.frames[s];
                takeWaterWidth(
                    frame, sections[s],
                    rules.waterShares(sections[s].dem, frame.waterLevel + rules.tolerance, worker));
            }
        });
}

}  // namespace

void outlinePairs(BurnPlan& plan, unsigned threads) {
    // The i-th pair between two sections lies between frames i and i + 1.
    std::vector<std::size_t> between;
    // A carried pair at the front shifts the indices: with an extension, pairs[1] lies between
    // frames 0 and 1.
    for (std::size_t p = 0; p < plan.pairs.size(); ++p)
        if (!plan.pairs[p].carried) between.push_back(p);
    SectionWalk(static_cast<int32_t>(between.size()), threads).run([&](int32_t k, unsigned) {
        auto i = static_cast<std::size_t>(k - 1);
        plan.pairs[between[i]].outline = outlineOf(plan.frames[i], plan.frames[i + 1]);
    });
}

std::string sectionName(const SectionInput& section) {
    std::string name = "section " + std::to_string(section.number);
    // The ids are compared as text, so an id of 03 on section 3 is still shown.
    if (section.sourceId != std::to_string(section.number))
        name += " (id " + section.sourceId + ")";
    return name;
}

std::string placeText(const PlanGrid& grid, LocalPoint p) {
    std::array<double, 2> plan = grid.toPlan(p);
    return "x " + metres(plan[0]) + ", y " + metres(plan[1]);
}

BurnPlan planFrames(const std::vector<SectionInput>& sections, const PlanGrid& grid, int columns,
                    int rows, const PlanRules& rules, const std::string& raster) {
    // On the workers; a section that fails raises its error as the plain
    // loop would, the first in order.
    SectionWalk(static_cast<int32_t>(sections.size()), rules.threads).run([&](int32_t k, unsigned) {
        const SectionInput& section = sections[static_cast<std::size_t>(k - 1)];
        // The counts come first, so a section short of points gets that message even if it also
        // lies off the raster.
        checkPoints(section);
        checkOnRaster(section, grid, columns, rows, raster);
    });
    BurnPlan plan;
    std::vector<bool> reversed = sectionReversals(sections, grid);
    // Sized beforehand, so that the workers assign separate elements and nothing reallocates under
    // them.
    plan.frames.resize(sections.size());
    SectionWalk(static_cast<int32_t>(sections.size()), rules.threads).run([&](int32_t k, unsigned) {
        auto s = static_cast<std::size_t>(k - 1);
        plan.frames[s] = frameOf(sections[s], reversed[s], rules, grid);
    });
    // This has to follow the frames, whose water levels set the level asked for.
    if (rules.waterShares) takeWaterWidths(plan, sections, rules);
    return plan;
}

void planPairs(BurnPlan& plan, const PlanGrid& grid, const PlanRules& rules) {
    const std::size_t n = plan.frames.size();
    // Carrying an end section on also takes its inner neighbour, hence at least two frames.
    bool extend = rules.extendEnds > 0 && n >= 2;
    if (extend) {
        SectionFrame before = carriedFrame(plan.frames[0], plan.frames[1], rules.extendEnds, 0);
        addPair(plan, before, plan.frames[0], true, grid);
    }
    // The size is unsigned, so n - 1 would wrap round for an empty plan.
    std::vector<PlannedPair> pairs(n > 0 ? n - 1 : 0);
    SectionWalk(static_cast<int32_t>(pairs.size()), rules.threads).run([&](int32_t k, unsigned) {
        auto s = static_cast<std::size_t>(k);
        pairs[s - 1] = planPair(plan.frames[s - 1], plan.frames[s], false, grid);
    });
    for (PlannedPair& pair : pairs) addPair(plan, std::move(pair));
    // Swapping with an empty vector releases the storage, which clear() would keep.
    std::vector<PlannedPair>().swap(pairs);
    if (extend) {
        SectionFrame after = carriedFrame(plan.frames[n - 1], plan.frames[n - 2], rules.extendEnds,
                                          static_cast<int32_t>(n + 1));
        addPair(plan, plan.frames[n - 1], after, true, grid);
    }
    // Linking waits for the last strip, since a growing vector could move the strips and leave the
    // stored addresses dangling.
    linkNeighbours(plan.strips);
}

}  // namespace trelvane::burn
