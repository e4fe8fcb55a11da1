// One section as the channel frame sees it: its surveyed line in local plan
// coordinates with the chainage of every point, and the five knots of its
// cross coordinate.
//
// The cross coordinate u runs from 0 to 4 along the surveyed line, linear
// between the knots
//     0: the first end   1: a water edge   2: the thalweg
//     3: the other water edge   4: the last end
// so that ends meet ends, water edges meet water edges and the deepest line
// of a reach runs from thalweg to thalweg.
//
// The water surface of a section is the lowest level of its DEM profile (the
// DEM's channel stops at the water). Its water edges are the two ends of the
// stretch of the DEM profile around its lowest point that lies within the
// tolerance of that level, where the profile crosses level + tolerance,
// carried onto the surveyed line: to the surveyed point nearest to where the
// line passes closest. Every knot is so a surveyed point. Of several lowest
// DEM points the one nearest to the thalweg is taken.
//
// A surveyed line (0,0,5) (8,0,3) (10,0,1) (20,0,1) (23,0,3) (30,0,5) whose
// DEM profile is 5 at both ends and 3 over x 8..22 has its thalweg at
// chainage 10, water edges at 8 and 23 (tolerance 0: the crossings at 8 and
// 22, the surveyed points nearest to them), knots {0, 8, 10, 23, 30}; the
// chainage 15 has u 2 + 5 / 13.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "burn/plan_grid.h"
#include "burn/run_sections.h"
#include "burn/water_record.h"

namespace trelvane::burn {

struct FrameVertex {
    LocalPoint at;
    double z = 0;
    double chainage = 0;  // plan distance along the line from its first point
};

struct SectionFrame {
    int32_t number = 0;
    bool reversed = false;              // the vertices run against the file's order
    std::vector<FrameVertex> vertices;  // at least 2, with a length
    std::array<double, 5> knots{};      // chainages, never decreasing
    LocalPoint thalweg;
    double lowestSurveyed = 0;
    double waterLevel = 0;  // the DEM profile's lowest level
    double waterWidth =
        0;  // the DEM profile's width within the tolerance of it (see takeWaterWidth)
    double slotDepth = 0;  // the run's missing area over the water width
    // The water edges as indices of the section's surveyed points, in file
    // order, and whether they and the level come from the raster's record
    // of an earlier burn (see water_record.h).
    std::array<std::size_t, 2> waterEdges{};
    bool waterFromRecord = false;
};

// Which sections to take against their file order, so that consecutive
// sections run the same way: the first so that, looking from the middle of
// section 2 to the middle of section 1, it starts on the left; each next one
// so that its ends lie nearest the ends of the one before. The decision does
// not depend on the way a section was drawn.
std::vector<bool> sectionReversals(const std::vector<SectionInput>& sections, const PlanGrid& grid);

// The frame of a section with at least two surveyed points of which two
// differ in plan, and at least one DEM point; with `recorded`, its water
// level and edges are those.
SectionFrame sectionFrame(const SectionInput& section, bool reversed, double tolerance,
                          const PlanGrid& grid, const RecordedWater* recorded = nullptr);

// The water width as the raster holds it: along the DEM profile, the share
// of each point's bilinear weight on cells at or below the water level plus
// the tolerance (shares, one per DEM point), summed over the stations. The
// slot depth follows from it, so that the slot, sampled along the section
// line as prepare samples it, holds the run's missing area.
void takeWaterWidth(SectionFrame& frame, const SectionInput& section,
                    const std::vector<double>& shares);

// The cross coordinate of a chainage (see above); of a zero-length piece the
// lower end.
double crossCoordinate(const SectionFrame& frame, double chainage);

// The chainage of a cross coordinate u in 0..4.
double chainageAt(const SectionFrame& frame, double u);

// The point of the line at a chainage, with its surveyed level; a chainage
// at a vertex gives the vertex exactly. With `hint`, the search for the
// vertex after the chainage starts where the last one ended (for chainages
// asked in increasing order), and it is left there; the point is the same.
FrameVertex pointAtChainage(const SectionFrame& frame, double chainage,
                            std::size_t* hint = nullptr);

// The chainage of the point of the line nearest to p.
double nearestChainage(const std::vector<FrameVertex>& line, LocalPoint p);

// The same for points that follow the line in order (a DEM profile along
// its surveyed line): the segments within `reach` of the one found last,
// given in `segment` (-1 for a first search over them all).
double nearestChainageNear(const std::vector<FrameVertex>& line, LocalPoint p, int& segment,
                           int reach = 16);

}  // namespace trelvane::burn
