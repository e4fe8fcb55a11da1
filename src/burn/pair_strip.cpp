/*
 * Builds the strip of quads between two section lines and tests whether it can be burned. The
 * knots and vertices of both lines become one sorted list of breakpoints; walking it gives a
 * corner on each line per breakpoint, in pixel space, and consecutive corners bound a quad. The
 * test first looks for a meeting of the lines in local coordinates, through buckets of segments,
 * then for a change of sign in the strip's Jacobians. It needs the strip built from the same
 * frames and grid.
 */
#include "burn/pair_strip.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace trelvane::burn {

namespace {

// A breakpoint of the strip: a fraction of one knot piece, and the vertex of
// each line that lies exactly there, if any.
struct Breakpoint {
    int piece = 0;
    double fraction = 0;
    int vertexA = -1;
    int vertexB = -1;
};

// Adds the vertices strictly inside a piece; one on a knot is left out, as the knot has its own
// breakpoint. With knots {0, 10, 10, 10, 20} a vertex at 15 gives piece 3, fraction 0.5, and the
// empty pieces 1 and 2 are passed over before the division by their length.
void addVertexFractions(const SectionFrame& frame, bool isA, std::vector<Breakpoint>& points) {
    const std::array<double, 5>& k = frame.knots;
    for (std::size_t j = 0; j < frame.vertices.size(); ++j) {
        double c = frame.vertices[j].chainage;
        for (int i = 0; i < 4; ++i) {
            double from = k[static_cast<std::size_t>(i)];
            double to = k[static_cast<std::size_t>(i) + 1];
            if (!(to > from) || !(c > from) || !(c < to)) continue;
            Breakpoint b{i, (c - from) / (to - from), -1, -1};
            (isA ? b.vertexA : b.vertexB) = static_cast<int>(j);
            points.push_back(b);
        }
    }
}

std::vector<Breakpoint> breakpoints(const SectionFrame& a, const SectionFrame& b) {
    std::vector<Breakpoint> points;
    for (int i = 0; i < 4; ++i) points.push_back({i, 0, -1, -1});
    points.push_back({3, 1, -1, -1});
    addVertexFractions(a, true, points);
    addVertexFractions(b, false, points);
    std::sort(points.begin(), points.end(), [](const Breakpoint& x, const Breakpoint& y) {
        return x.piece != y.piece ? x.piece < y.piece : x.fraction < y.fraction;
    });
    std::vector<Breakpoint> merged;
    // Sorting has put equal places side by side, so comparing with the last one kept is enough.
    // Where both lines have a vertex halfway along piece 0, one entry carries both indices.
    for (const Breakpoint& p : points) {
        if (!merged.empty() && merged.back().piece == p.piece &&
            merged.back().fraction == p.fraction) {
            if (p.vertexA >= 0) merged.back().vertexA = p.vertexA;
            if (p.vertexB >= 0) merged.back().vertexB = p.vertexB;
            continue;
        }
        merged.push_back(p);
    }
    return merged;
}

// The breakpoints come in increasing chainage along each line, so the
// search of each line goes on from where it was (`hint`).
FrameVertex pointOf(const SectionFrame& frame, const Breakpoint& p, int vertex, std::size_t& hint) {
    if (vertex >= 0) return frame.vertices[static_cast<std::size_t>(vertex)];
    double from = frame.knots[static_cast<std::size_t>(p.piece)];
    double to = frame.knots[static_cast<std::size_t>(p.piece) + 1];
    // At fraction 1 the sum could round to just beside the knot, so the knot itself is taken.
    double chainage = p.fraction == 1 ? to : from + p.fraction * (to - from);
    return pointAtChainage(frame, chainage, &hint);
}

StripCorner cornerOf(const FrameVertex& v, const PlanGrid& grid) {
    return {grid.pixelOf(v.at), v.z, v.chainage};
}

bool samePlace(const StripCorner& x, const StripCorner& y) {
    return x.at.pixel == y.at.pixel && x.at.line == y.at.line;
}

void growBox(PairStrip& strip, PixelPoint p) {
    strip.low = {std::min(strip.low.pixel, p.pixel), std::min(strip.low.line, p.line)};
    strip.high = {std::max(strip.high.pixel, p.pixel), std::max(strip.high.line, p.line)};
}

double cross(PixelPoint o, PixelPoint p, PixelPoint q) {
    return (p.pixel - o.pixel) * (q.line - o.line) - (p.line - o.line) * (q.pixel - o.pixel);
}

double cross(LocalPoint o, LocalPoint p, LocalPoint q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
}

int signOf(double value) {
    return (value > 0) - (value < 0);
}

// Segments cross when the ends of each lie strictly on either side of the other. A zero product
// puts an end on the other's line, and the box test tells whether it is on the segment: (0,
// 0)-(10, 0) and (5, 0)-(5, 5) meet, as d3 is 0 and x 5 is within 0..10.
bool segmentsMeet(LocalPoint p1, LocalPoint p2, LocalPoint q1, LocalPoint q2) {
    int d1 = signOf(cross(q1, q2, p1));
    int d2 = signOf(cross(q1, q2, p2));
    int d3 = signOf(cross(p1, p2, q1));
    int d4 = signOf(cross(p1, p2, q2));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    auto within = [](LocalPoint a, LocalPoint b, LocalPoint c) {
        return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) &&
               std::min(a.y, b.y) <= c.y && c.y <= std::max(a.y, b.y);
    };
    return (d1 == 0 && within(q1, q2, p1)) || (d2 == 0 && within(q1, q2, p2)) ||
           (d3 == 0 && within(p1, p2, q1)) || (d4 == 0 && within(p1, p2, q2));
}

LocalPoint meetingPoint(LocalPoint p1, LocalPoint p2, LocalPoint q1, LocalPoint q2) {
    double d = (p2.x - p1.x) * (q2.y - q1.y) - (p2.y - p1.y) * (q2.x - q1.x);
    // Parallel segments have no single solution, so p1 stands for the place even where an overlap
    // starts further on.
    if (d == 0) return p1;
    double t = ((q1.x - p1.x) * (q2.y - q1.y) - (q1.y - p1.y) * (q2.x - q1.x)) / d;
    return {p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y)};
}

// Segments of the upper line in square buckets, so that each segment of the
// lower line meets only its neighbours: two lines of 500 points then cost
// some thousands of tests, not 250000.
class SegmentBuckets {
  public:
    // Keeps a reference to the line, which must outlive the buckets. A segment is filed under
    // every bucket its bounding box touches: the visitor returns false so that the walk goes on.
    SegmentBuckets(const std::vector<FrameVertex>& line, double side) : line_(line), side_(side) {
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            forEachBucket(line[i].at, line[i + 1].at, [&](int64_t key) {
                buckets_[key].push_back(i);
                return false;
            });
        }
    }

    // Segments that meet share a point, whose bucket lies in both bounding boxes, so looking in
    // the buckets of p-q is enough. The first hit ends the search and need not be the nearest to
    // p.
    std::optional<LocalPoint> meet(LocalPoint p, LocalPoint q) const {
        std::optional<LocalPoint> found;
        forEachBucket(p, q, [&](int64_t key) {
            auto bucket = buckets_.find(key);
            if (bucket == buckets_.end()) return false;
            for (std::size_t i : bucket->second) {
                LocalPoint a = line_[i].at;
                LocalPoint b = line_[i + 1].at;
                if (segmentsMeet(p, q, a, b)) {
                    found = meetingPoint(p, q, a, b);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

  private:
    template <typename Visit>
    bool forEachBucket(LocalPoint p, LocalPoint q, Visit visit) const {
        int64_t x0 = index(std::min(p.x, q.x));
        int64_t x1 = index(std::max(p.x, q.x));
        int64_t y0 = index(std::min(p.y, q.y));
        int64_t y1 = index(std::max(p.y, q.y));
        for (int64_t x = x0; x <= x1; ++x) {
            for (int64_t y = y0; y <= y1; ++y) {
                // Places that happen to share a key only cost extra tests, since segmentsMeet
                // decides.
                if (visit(x * 4194304 + y)) return true;
            }
        }
        return false;
    }
    int64_t index(double value) const { return static_cast<int64_t>(std::floor(value / side_)); }

    const std::vector<FrameVertex>& line_;
    double side_;
    std::unordered_map<int64_t, std::vector<std::size_t>> buckets_;
};

double longestSegment(const std::vector<FrameVertex>& line) {
    double longest = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        longest = std::max(longest, line[i + 1].chainage - line[i].chainage);
    }
    return longest;
}

std::optional<LocalPoint> linesMeet(const SectionFrame& lower, const SectionFrame& upper) {
    // Buckets at least as wide as the longest segment, by chainage, keep the number filed per
    // segment small; the floor of 1e-3 keeps the side above zero for the division in index.
    double side = std::max({longestSegment(lower.vertices), longestSegment(upper.vertices),
                            upper.knots[4] / 64, 1e-3});
    SegmentBuckets buckets(upper.vertices, side);
    for (std::size_t i = 0; i + 1 < lower.vertices.size(); ++i) {
        if (auto place = buckets.meet(lower.vertices[i].at, lower.vertices[i + 1].at)) {
            return place;
        }
    }
    return std::nullopt;
}

}  // namespace

PairStrip pairStrip(const SectionFrame& lower, const SectionFrame& upper, const PlanGrid& grid) {
    PairStrip strip;
    strip.lower = lower.number;
    strip.upper = upper.number;
    strip.lowestSurveyed = std::min(lower.lowestSurveyed, upper.lowestSurveyed);
    strip.waterA = lower.waterLevel;
    strip.waterB = upper.waterLevel;
    strip.depthA = lower.slotDepth;
    strip.depthB = upper.slotDepth;
    // A breakpoint can lie at a different chainage on each line, so each search has its own hint.
    std::size_t hintA = 0, hintB = 0;
    for (const Breakpoint& p : breakpoints(lower, upper)) {
        StripCorner a = cornerOf(pointOf(lower, p, p.vertexA, hintA), grid);
        StripCorner b = cornerOf(pointOf(upper, p, p.vertexB, hintB), grid);
        // A breakpoint inside a piece that neither line has any length in
        // adds a quad of no area.
        if (!strip.a.empty() && samePlace(strip.a.back(), a) && samePlace(strip.b.back(), b)) {
            // Knots {0, 10, 10, 10, 20} alone, on both lines, lose the two repeats of 10 and leave
            // three corners, two quads. If only one line stands still, the corners stay.
            continue;
        }
        strip.a.push_back(a);
        strip.b.push_back(b);
    }
    // Starting from a corner, not from (0, 0), keeps the box from stretching to the raster's
    // corner. The first breakpoint is always kept, so front() exists.
    strip.low = strip.high = strip.a.front().at;
    for (std::size_t i = 0; i < strip.a.size(); ++i) {
        growBox(strip, strip.a[i].at);
        growBox(strip, strip.b[i].at);
    }
    return strip;
}

std::optional<PairCheck> checkPair(const SectionFrame& lower, const SectionFrame& upper,
                                   const PairStrip& strip, const PlanGrid& grid) {
    if (std::optional<LocalPoint> place = linesMeet(lower, upper)) {
        return PairCheck{PairProblem::crossing, *place};
    }
    // The first sign found sets the sense for the whole strip, as either is allowed. Corners a to
    // d at (0, 0), (1, 0), (0, 1), (1, 1) give +, +, -, so the fold is placed at c.
    int seen = 0;
    for (std::size_t i = 0; i + 1 < strip.a.size(); ++i) {
        PixelPoint a = strip.a[i].at, b = strip.a[i + 1].at;
        PixelPoint c = strip.b[i + 1].at, d = strip.b[i].at;
        const PixelPoint corners[4] = {a, b, c, d};
        // The Jacobian at each corner: the cross product of the quad's two
        // edges there, taken in the sense of increasing u and v.
        const double jacobians[4] = {cross(a, b, d), cross(b, c, a), cross(c, d, b),
                                     cross(d, a, c)};
        for (int k = 0; k < 4; ++k) {
            int sign = signOf(jacobians[k]);
            if (sign == 0) continue;
            if (seen == 0) seen = sign;
            if (sign != seen) return PairCheck{PairProblem::fold, grid.localOf(corners[k])};
        }
    }
    return std::nullopt;
}

// Moves the vertices and the thalweg by one shift; levels, chainages and knots stay those of the
// end. With the neighbour's thalweg at (0, 0) and the end's at (3, 4), 10 metres shift by (6, 8).
SectionFrame carriedFrame(const SectionFrame& end, const SectionFrame& neighbour, double metres,
                          int32_t number) {
    double dx = end.thalweg.x - neighbour.thalweg.x;
    double dy = end.thalweg.y - neighbour.thalweg.y;
    double length = std::hypot(dx, dy);
    SectionFrame carried = end;
    carried.number = number;
    // Thalwegs at one place give no direction: the copy stays where the end is, under its new
    // number.
    if (!(length > 0)) return carried;
    double sx = dx / length * metres;
    double sy = dy / length * metres;
    for (FrameVertex& v : carried.vertices) v.at = {v.at.x + sx, v.at.y + sy};
    carried.thalweg = {end.thalweg.x + sx, end.thalweg.y + sy};
    return carried;
}

}  // namespace trelvane::burn
