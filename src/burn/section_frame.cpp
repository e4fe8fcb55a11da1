/*
 * Builds the frame of a section from its surveyed line and DEM profile, and maps between
 * chainages, cross coordinates and points of that line. sectionReversals comes first, over all the
 * sections together, and gives the flag that sectionFrame takes for each one. takeWaterWidth may
 * then replace the width and slot depth that sectionFrame worked out, and leaves the level, edges
 * and knots alone. The lookups after it only read a frame or its line. Nothing is kept between
 * calls: a search that goes on from the last one has its position with the caller, in `segment` or
 * `hint`.
 */
#include "burn/section_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trelvane::burn {

namespace {

double distance(LocalPoint a, LocalPoint b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

LocalPoint localOf(const ProfilePoint& p, const PlanGrid& grid) {
    return grid.toLocal(p.x, p.y);
}

// The mean plan position of a section's surveyed points.
LocalPoint centreOf(const SectionInput& section, const PlanGrid& grid) {
    double x = 0;
    double y = 0;
    for (const ProfilePoint& p : section.surveyed) {
        LocalPoint at = localOf(p, grid);
        x += at.x;
        y += at.y;
    }
    // The section must have a surveyed point, or this divides by zero.
    double n = static_cast<double>(section.surveyed.size());
    return {x / n, y / n};
}

// The first and last point of a line, swapped when taken reversed.
std::array<LocalPoint, 2> endsOf(const SectionInput& section, bool reversed, const PlanGrid& grid) {
    LocalPoint first = localOf(section.surveyed.front(), grid);
    LocalPoint last = localOf(section.surveyed.back(), grid);
    if (reversed) std::swap(first, last);
    return {first, last};
}

// The sign of a cross product tells on which side the line starts. With y up, a view from section
// 2 to section 1 of (0, 10) and a line running (10, 0) give 0 * 0 - 10 * 10 = -100: the line
// starts on the left and stays. The opposite line gives +100 and is reversed. A single section, or
// a product of exactly 0, keeps the file order.
bool firstReversal(const std::vector<SectionInput>& sections, const PlanGrid& grid) {
    if (sections.size() < 2) return false;
    LocalPoint t1 = centreOf(sections[0], grid);
    LocalPoint t2 = centreOf(sections[1], grid);
    std::array<LocalPoint, 2> ends = endsOf(sections[0], false, grid);
    double dx = t1.x - t2.x;
    double dy = t1.y - t2.y;
    double ex = ends[1].x - ends[0].x;
    double ey = ends[1].y - ends[0].y;
    return dx * ey - dy * ex > 0;
}

// The point where a DEM segment from a point within the level to one above
// it crosses the level, worked from the inner point whichever way the
// profile runs.
LocalPoint edgeCrossing(const ProfilePoint& inner, const ProfilePoint& outer, double level,
                        const PlanGrid& grid) {
    LocalPoint a = localOf(inner, grid);
    LocalPoint b = localOf(outer, grid);
    // The inner level is at or below the level and the outer one above it, so the divisor is
    // positive and f lies from 0 to below 1. Inner 3, outer 5 and level 3.5 give f 0.25.
    double f = (level - inner.z) / (outer.z - inner.z);
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
}

// Two passes: the lowest level first, then the nearest among the points that have it. The profile
// must not be empty.
std::size_t lowestDemPointNear(const std::vector<ProfilePoint>& dem, LocalPoint thalweg,
                               const PlanGrid& grid) {
    double lowest = dem.front().z;
    for (const ProfilePoint& p : dem) lowest = std::min(lowest, p.z);
    std::size_t best = dem.size();
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < dem.size(); ++i) {
        // An exact comparison works, since `lowest` is a copy of one of these levels.
        if (dem[i].z != lowest) continue;
        double d = distance(localOf(dem[i], grid), thalweg);
        // The first point at the lowest level is taken whatever its distance; after it only a
        // strictly nearer one, so of equal distances the earlier point stays.
        if (best == dem.size() || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Walks outwards from the lowest point as long as the next point is within the level. A second low
// stretch behind a higher point is therefore not reached, though widthWithin counts its length.
// Where the walk gets to an end of the profile, that end point is itself the edge, as there is no
// segment left to cross the level.
std::array<LocalPoint, 2> waterEdges(const std::vector<ProfilePoint>& dem, std::size_t lowest,
                                     double level, const PlanGrid& grid) {
    std::size_t low = lowest;
    while (low > 0 && dem[low - 1].z <= level) --low;
    std::size_t high = lowest;
    while (high + 1 < dem.size() && dem[high + 1].z <= level) ++high;
    LocalPoint first =
        low == 0 ? localOf(dem[0], grid) : edgeCrossing(dem[low], dem[low - 1], level, grid);
    LocalPoint last = high + 1 == dem.size() ? localOf(dem[high], grid)
                                             : edgeCrossing(dem[high], dem[high + 1], level, grid);
    return {first, last};
}

// The station length of the DEM profile at or below the level, each segment
// cut where it crosses it.
double widthWithin(const std::vector<ProfilePoint>& dem, double level) {
    double width = 0;
    for (std::size_t i = 0; i + 1 < dem.size(); ++i) {
        double length = std::fabs(dem[i + 1].station - dem[i].station);
        double lo = std::min(dem[i].z, dem[i + 1].z);
        double hi = std::max(dem[i].z, dem[i + 1].z);
        if (hi <= level) {
            width += length;
        } else if (lo < level) {
            // Here the level lies between the two ends, so hi - lo is above 0; a flat segment
            // within the level went to the branch above. A segment 8 long from 3 up to 5 adds 8 *
            // 0.25 = 2 at level 3.5.
            width += length * ((level - lo) / (hi - lo));
        }
    }
    return width;
}

// Knots on surveyed points only: a water edge that the DEM's sampling moves
// a little from one section to the next would otherwise shift every kink of
// the bed between the knots against its neighbour's.
std::size_t nearestVertex(const std::vector<FrameVertex>& line, double chainage) {
    std::size_t best = 0;
    for (std::size_t k = 0; k < line.size(); ++k) {
        // Of two vertices equally far away the earlier stays.
        if (std::fabs(line[k].chainage - chainage) < std::fabs(line[best].chainage - chainage)) {
            best = k;
        }
    }
    return best;
}

// The depth that a slot as wide as the water needs to hold the area by which the DEM's exceeds the
// survey's: 10 missing over a width of 5 gives 2. It is 0 when there is no offset to remove, when
// the survey's area is the larger, and, through the negated test, for a width of 0 or NaN.
double slotDepthOf(const SectionInput& section, double waterWidth) {
    if (!section.hasOffset || section.usedOffset == 0.0 || !(waterWidth > 0)) return 0;
    double depth = (section.demArea - section.surveyedArea) / waterWidth;
    return std::isfinite(depth) && depth > 0 ? depth : 0;
}

}  // namespace

// Each section is compared with the one before as that one was finally taken, so the sections have
// to be decided in order and the first decision carries through the rest.
std::vector<bool> sectionReversals(const std::vector<SectionInput>& sections,
                                   const PlanGrid& grid) {
    std::vector<bool> reversed(sections.size(), false);
    if (sections.empty()) return reversed;
    reversed[0] = firstReversal(sections, grid);
    for (std::size_t s = 1; s < sections.size(); ++s) {
        std::array<LocalPoint, 2> before = endsOf(sections[s - 1], reversed[s - 1], grid);
        std::array<LocalPoint, 2> own = endsOf(sections[s], false, grid);
        double along = distance(before[0], own[0]) + distance(before[1], own[1]);
        // The same ends paired crosswise. Only a strictly shorter crosswise sum reverses the
        // section; equal sums keep the file order.
        double across = distance(before[0], own[1]) + distance(before[1], own[0]);
        reversed[s] = across < along;
    }
    return reversed;
}

namespace {

// The infinite distance lets the first segment with a finite distance win. A search that meets no
// segment gives these defaults back, chainage 0 and segment 0.
struct Nearest {
    double distance = std::numeric_limits<double>::infinity();
    double chainage = 0;
    int segment = 0;
};

Nearest nearestAmong(const std::vector<FrameVertex>& line, LocalPoint p, std::size_t first,
                     std::size_t last) {
    Nearest best;
    // `last` is exclusive and may lie past the line; the second condition ends the search at the
    // last segment.
    for (std::size_t i = first; i < last && i + 1 < line.size(); ++i) {
        LocalPoint a = line[i].at;
        LocalPoint b = line[i + 1].at;
        double dx = b.x - a.x;
        double dy = b.y - a.y;
        double lengthSquared = dx * dx + dy * dy;
        double t = 0;
        // Two surveyed points at the same place make a segment without length; t stays 0 and its
        // first point stands for it, without a division by 0.
        if (lengthSquared > 0) {
            t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
        }
        double d = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
        // At a vertex that two segments share the distances are equal, and the earlier segment is
        // kept.
        if (d < best.distance) {
            best = {d, line[i].chainage + t * (line[i + 1].chainage - line[i].chainage),
                    static_cast<int>(i)};
        }
    }
    return best;
}

}  // namespace

double nearestChainage(const std::vector<FrameVertex>& line, LocalPoint p) {
    return nearestAmong(line, p, 0, line.size()).chainage;
}

double nearestChainageNear(const std::vector<FrameVertex>& line, LocalPoint p, int& segment,
                           int reach) {
    if (segment < 0) {
        Nearest best = nearestAmong(line, p, 0, line.size());
        segment = best.segment;
        return best.chainage;
    }
    // With segment 20 and reach 16 the segments 4 to 36 are searched. The result is the nearest
    // within that window only, so where the line bends back close to itself it can differ from
    // nearestChainage; the points have to be asked in their order along the line.
    std::size_t first = static_cast<std::size_t>(std::max(0, segment - reach));
    std::size_t last = static_cast<std::size_t>(segment + reach + 1);
    Nearest best = nearestAmong(line, p, first, last);
    segment = best.segment;
    return best.chainage;
}

SectionFrame sectionFrame(const SectionInput& section, bool reversed, double tolerance,
                          const PlanGrid& grid, const RecordedWater* recorded) {
    SectionFrame frame;
    frame.number = section.number;
    frame.reversed = reversed;
    std::size_t n = section.surveyed.size();
    double chainage = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const ProfilePoint& p = section.surveyed[reversed ? n - 1 - k : k];
        LocalPoint at = localOf(p, grid);
        // Measured between local plan positions in the direction taken, so that chainage 0 is
        // always the frame's first vertex, reversed or not.
        if (k > 0) chainage += distance(frame.vertices.back().at, at);
        frame.vertices.push_back({at, p.z, chainage});
    }
    std::size_t lowest = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // Of several equally low points the first in the frame's direction is the thalweg, so a
        // reversal can move it: a line with its lowest level at x 10 and x 20 has it at 10 in file
        // order and at 20 reversed.
        if (frame.vertices[k].z < frame.vertices[lowest].z) lowest = k;
    }
    frame.thalweg = frame.vertices[lowest].at;
    frame.lowestSurveyed = frame.vertices[lowest].z;
    double thalwegChainage = frame.vertices[lowest].chainage;

    // The water edges as vertices of the frame's line, whose order may run
    // against the file's.
    auto fileIndex = [&](std::size_t k) { return reversed ? n - 1 - k : k; };
    std::array<std::size_t, 2> edgeVertices{};
    const std::vector<ProfilePoint>& dem = section.dem;
    if (recorded != nullptr) {
        frame.waterLevel = recorded->level;
        frame.waterFromRecord = true;
        // fileIndex is its own inverse, so it serves here from file to frame and below from frame
        // to file: of 6 points reversed, index 1 becomes 4 and 4 becomes 1.
        edgeVertices = {fileIndex(recorded->edges[0]), fileIndex(recorded->edges[1])};
    } else {
        std::size_t lowestDem = lowestDemPointNear(dem, frame.thalweg, grid);
        frame.waterLevel = dem[lowestDem].z;
        std::array<LocalPoint, 2> edges =
            waterEdges(dem, lowestDem, frame.waterLevel + tolerance, grid);
        edgeVertices = {nearestVertex(frame.vertices, nearestChainage(frame.vertices, edges[0])),
                        nearestVertex(frame.vertices, nearestChainage(frame.vertices, edges[1]))};
    }
    frame.waterEdges = {fileIndex(edgeVertices[0]), fileIndex(edgeVertices[1])};
    double edgeLevel = frame.waterLevel + tolerance;
    double a = frame.vertices[edgeVertices[0]].chainage;
    double b = frame.vertices[edgeVertices[1]].chainage;
    // The DEM profile may run against the frame, and both edges may fall on one side of the
    // thalweg. Taking the least and the greatest with the thalweg among them keeps the knots from
    // decreasing: edges at 23 and 12 with the thalweg at 10 give 10, 10, 23, with an empty piece
    // before the thalweg.
    frame.knots = {0, std::min({a, b, thalwegChainage}), thalwegChainage,
                   std::max({a, b, thalwegChainage}), chainage};
    frame.waterWidth = widthWithin(dem, edgeLevel);
    frame.slotDepth = slotDepthOf(section, frame.waterWidth);
    return frame;
}

void takeWaterWidth(SectionFrame& frame, const SectionInput& section,
                    const std::vector<double>& shares) {
    double width = 0;
    for (std::size_t i = 0; i + 1 < section.dem.size() && i + 1 < shares.size(); ++i) {
        double length = std::fabs(section.dem[i + 1].station - section.dem[i].station);
        // Each segment counts by the mean share of its two ends: shares 1 and 0.5 over a length of
        // 4 add 3. Segments without a share at both ends add nothing.
        width += (shares[i] + shares[i + 1]) / 2 * length;
    }
    frame.waterWidth = width;
    // The depth is the area over the width, so it has to follow every change of the width.
    frame.slotDepth = slotDepthOf(section, width);
}

double crossCoordinate(const SectionFrame& frame, double chainage) {
    const std::array<double, 5>& k = frame.knots;
    for (int i = 0; i < 4; ++i) {
        double from = k[static_cast<std::size_t>(i)];
        double to = k[static_cast<std::size_t>(i) + 1];
        // Empty pieces are passed over, which also keeps the division from a zero length. With
        // knots {0, 10, 10, 23, 30} the chainage 10 gives 1, and 12 gives 2 + 2 / 13.
        if (chainage <= to && to > from) {
            double f = (chainage - from) / (to - from);
            return i + std::clamp(f, 0.0, 1.0);
        }
    }
    return 4;
}

double chainageAt(const SectionFrame& frame, double u) {
    // Held to 3 so that u 4 is the end of the last piece and not the start of a fifth. With knots
    // {0, 8, 10, 23, 30} a u of 2 + 5 / 13 gives 10 + 5 = 15.
    int piece = std::clamp(static_cast<int>(std::floor(u)), 0, 3);
    double from = frame.knots[static_cast<std::size_t>(piece)];
    double to = frame.knots[static_cast<std::size_t>(piece) + 1];
    return from + (u - piece) * (to - from);
}

namespace {

// The first vertex whose chainage is above `chainage`, as upper_bound finds
// it; from `hint` on when the vertex before the hint is not above it, which
// holds for chainages asked in increasing order.
std::vector<FrameVertex>::const_iterator vertexAfter(const std::vector<FrameVertex>& v,
                                                     double chainage, std::size_t* hint) {
    auto after = v.begin();
    // A hint that is past the line or already beyond the chainage is not used, and the binary
    // search runs instead. Both ways stop at the first vertex strictly above, so a stale hint
    // costs time but does not change the result.
    if (hint != nullptr && *hint <= v.size() && (*hint == 0 || v[*hint - 1].chainage <= chainage)) {
        after += static_cast<std::ptrdiff_t>(*hint);
        while (after != v.end() && !(chainage < after->chainage)) ++after;
    } else {
        after = std::upper_bound(v.begin(), v.end(), chainage,
                                 [](double c, const FrameVertex& p) { return c < p.chainage; });
    }
    if (hint != nullptr) *hint = static_cast<std::size_t>(after - v.begin());
    return after;
}

}  // namespace

FrameVertex pointAtChainage(const SectionFrame& frame, double chainage, std::size_t* hint) {
    const std::vector<FrameVertex>& v = frame.vertices;
    auto after = vertexAfter(v, chainage, hint);
    // Chainages before the first vertex or at and past the last give that end; the line is not
    // extended.
    if (after == v.begin()) return v.front();
    if (after == v.end()) return v.back();
    const FrameVertex& a = *(after - 1);
    const FrameVertex& b = *after;
    // Returned as it is, so that a vertex keeps its exact position and level without the rounding
    // of an interpolation. Of several vertices at one chainage this is the last.
    if (chainage == a.chainage || !(b.chainage > a.chainage)) return a;
    double f = (chainage - a.chainage) / (b.chainage - a.chainage);
    return {{a.at.x + f * (b.at.x - a.at.x), a.at.y + f * (b.at.y - a.at.y)},
            a.z + f * (b.z - a.z),
            chainage};
}

}  // namespace trelvane::burn
