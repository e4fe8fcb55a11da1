// The map of the channel between two consecutive sections, as a strip of
// bilinear quads in the raster's pixel/line space.
//
// P(u, v) = (1 - v) A(u) + v B(u) for the cross coordinate u in 0..4 and v
// in 0..1 along the channel, A and B the two surveyed lines. Both lines are
// straight between their vertices, and the cross coordinate is linear
// between the knots, so between consecutive breakpoints (every vertex of
// either line, and the knots) the map is bilinear: quad i has the corners
// a[i], a[i+1], b[i+1], b[i]. Each corner carries the surveyed level of its
// line there, and the level over a quad blends them the same way.
//
// Two sections 10 m apart, both (0, 0, 5) (10, 0, 1) (20, 0, 5) in their own
// frame and knots {0, 10, 10, 10, 20}, give 2 quads of non-zero area, and the
// cell centre half way between them at the thalweg takes level 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "burn/plan_grid.h"
#include "burn/section_frame.h"

namespace trelvane::burn {

struct StripCorner {
    PixelPoint at;
    double z = 0;         // the surveyed level of the line at this corner
    double chainage = 0;  // along its own section line
};

struct PairStrip {
    int32_t lower = 0;              // the section numbered one lower (v = 0); 0: a carried end
    int32_t upper = 0;              // v = 1; one more than the last section: a carried end
    std::vector<StripCorner> a;     // on the lower section
    std::vector<StripCorner> b;     // on the upper section, as many as a
    double lowestSurveyed = 0;      // the lower of the two sections' lowest surveyed points
    double waterA = 0, waterB = 0;  // water surfaces
    double depthA = 0, depthB = 0;  // slot depths
    PixelPoint low, high;           // the bounding box of every corner
    // The burned pairs on the other side of each section, when there are:
    // `before` ends at `lower`, `after` starts at `upper` (see block_burn.h).
    const PairStrip* before = nullptr;
    const PairStrip* after = nullptr;
};

PairStrip pairStrip(const SectionFrame& lower, const SectionFrame& upper, const PlanGrid& grid);

enum class PairProblem : uint8_t { crossing, fold };

struct PairCheck {
    PairProblem problem;
    LocalPoint place;
};

// A reason not to burn the pair: the two surveyed lines meet (touching
// counts), or the map folds, its Jacobian taking both signs over the strip
// (the Jacobian of a bilinear quad is linear in u and in v, so its signs at
// the corners tell).
std::optional<PairCheck> checkPair(const SectionFrame& lower, const SectionFrame& upper,
                                   const PairStrip& strip, const PlanGrid& grid);

// The shape of an end section carried `metres` further along the channel,
// away from its neighbour (from the neighbour's thalweg to its own).
SectionFrame carriedFrame(const SectionFrame& end, const SectionFrame& neighbour, double metres,
                          int32_t number);

}  // namespace trelvane::burn
