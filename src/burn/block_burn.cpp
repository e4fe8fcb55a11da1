#include "burn/block_burn.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace trelvane::burn {

namespace {

// Parameters this far outside 0..1 still count as inside: a cell centre on
// a quad's edge belongs to it, whatever the rounding of the inversion.
constexpr double EdgeSlack = 1e-9;

// The cells from a section line, up to a cell's diagonal and a little more,
// that bilinear sampling of a point on it reads.
constexpr double SectionBand = 1.5;

// A ruling closer than this (as the sine of the angle) to running along its
// section carries no level across it.
constexpr double MinimumSine = 1e-3;

double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

bool acceptable(double t, double v) {
    return t >= -EdgeSlack && t <= 1 + EdgeSlack && v >= -EdgeSlack && v <= 1 + EdgeSlack;
}

double crossFraction(PixelPoint a, PixelPoint b, PixelPoint c, PixelPoint d, PixelPoint p,
                     double v) {
    double ex = b.pixel - a.pixel, ey = b.line - a.line;
    double fx = d.pixel - a.pixel, fy = d.line - a.line;
    double gx = a.pixel - b.pixel + c.pixel - d.pixel, gy = a.line - b.line + c.line - d.line;
    double hx = p.pixel - a.pixel, hy = p.line - a.line;
    double denominatorX = ex + gx * v;
    double denominatorY = ey + gy * v;
    if (std::fabs(denominatorX) >= std::fabs(denominatorY)) {
        return (hx - fx * v) / denominatorX;
    }
    return (hy - fy * v) / denominatorY;
}

struct Interval {
    double from;
    double to;
};

// The stretch of the row centre line `line` that the quad's convex hull
// covers, from the crossings of its edges (ends included). Cells in it whose
// inversion falls outside the quad are left out after.
bool rowStretch(const PixelPoint (&corners)[4], double line, Interval& stretch) {
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        PixelPoint p = corners[k];
        PixelPoint q = corners[(k + 1) % 4];
        double lo = std::min(p.line, q.line);
        double hi = std::max(p.line, q.line);
        if (line < lo || line > hi) continue;
        double x0, x1;
        if (p.line == q.line) {
            x0 = std::min(p.pixel, q.pixel);
            x1 = std::max(p.pixel, q.pixel);
        } else {
            x0 = x1 = p.pixel + (line - p.line) * (q.pixel - p.pixel) / (q.line - p.line);
        }
        stretch =
            any ? Interval{std::min(stretch.from, x0), std::max(stretch.to, x1)} : Interval{x0, x1};
        any = true;
    }
    return any;
}

struct QuadLevels {
    double a0, a1, b0, b1;
};

struct BlockBefore {
    const std::vector<double>& levels;
    const std::vector<uint8_t>& valid;
};

void applyCell(const PairStrip& strip, const BurnRules& rules, double surveyLevel, double v,
               const BlockBefore& before, CellBlock& block, std::size_t index,
               StripEffect& effect) {
    if (before.valid[index] == 0) {
        if (!rules.fillNoData) return;
        if (block.valid[index] == 0 || surveyLevel < block.levels[index]) {
            if (block.valid[index] == 0) ++effect.filled;
            block.levels[index] = surveyLevel;
            block.valid[index] = 1;
        }
        return;
    }
    double own = before.levels[index];
    double level;
    if (rules.mode == BurnMode::survey) {
        level = surveyLevel;
    } else {
        double water = (1 - v) * strip.waterA + v * strip.waterB;
        if (!(own <= water + rules.tolerance)) return;
        double depth = (1 - v) * strip.depthA + v * strip.depthB;
        level = own - depth;
    }
    if (!std::isfinite(level) || !(level < own)) return;
    ++effect.cells;
    double lowering = own - level;
    effect.loweringSum += lowering;
    effect.loweringMax = std::max(effect.loweringMax, lowering);
    block.levels[index] = std::min(block.levels[index], level);
}

// The quad of a strip whose edge on one section (a: the lower) holds the
// chainage, the nearer end quad for one beyond the section's ends: the last
// whose first corner is at or before it. `hint` is tried first, as the
// cells of a quad ask for chainages close to each other.
// Each quad holds one stretch of chainages, so the quad found is the one
// that the search below finds, whichever is tried first; the hint and its
// two neighbours are.
bool holds(const std::vector<StripCorner>& edge, std::size_t quad, std::size_t last,
           double chainage) {
    return quad <= last && (quad == 0 || edge[quad].chainage <= chainage) &&
           (quad == last || edge[quad + 1].chainage > chainage);
}

std::size_t quadAt(const std::vector<StripCorner>& edge, double chainage, std::size_t hint) {
    std::size_t last = edge.size() - 2;
    if (holds(edge, hint, last, chainage)) return hint;
    if (holds(edge, hint + 1, last, chainage)) return hint + 1;
    if (hint > 0 && holds(edge, hint - 1, last, chainage)) return hint - 1;
    auto after = std::upper_bound(edge.begin(), edge.end(), chainage,
                                  [](double c, const StripCorner& k) { return c < k.chainage; });
    return static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(after - edge.begin() - 1, 0, static_cast<std::ptrdiff_t>(last)));
}

// The fraction of a quad's section edge at a chainage, within 0..1.
double fractionAt(const StripCorner& from, const StripCorner& to, double chainage) {
    double span = to.chainage - from.chainage;
    return span > 0 ? std::clamp((chainage - from.chainage) / span, 0.0, 1.0) : 0.0;
}

// The surveyed level that a strip gives a point p just beyond its edge on
// one section, the strip's map carried across that edge: p goes back along
// the strip's ruling (taken where the section holds `chainage`, near p) to
// the section, `direction` giving the section's way there and `perChainage`
// its length per metre of chainage, and the level changes from the
// section's level at that foot as it changes along the ruling. False where
// the ruling runs along the section.
bool levelBeyond(const PairStrip& strip, bool onLower, double chainage, PixelPoint foot,
                 std::array<double, 2> direction, PixelPoint p, std::size_t& hint, double& level) {
    const std::vector<StripCorner>& edge = onLower ? strip.a : strip.b;
    if (edge.size() < 2) return false;
    std::size_t i = quadAt(edge, chainage, hint);
    hint = i;
    const StripCorner &a0 = strip.a[i], &a1 = strip.a[i + 1];
    const StripCorner &b0 = strip.b[i], &b1 = strip.b[i + 1];
    double t = fractionAt(edge[i], edge[i + 1], chainage);
    double rulingX = (b0.at.pixel + t * (b1.at.pixel - b0.at.pixel)) -
                     (a0.at.pixel + t * (a1.at.pixel - a0.at.pixel));
    double rulingY =
        (b0.at.line + t * (b1.at.line - b0.at.line)) - (a0.at.line + t * (a1.at.line - a0.at.line));
    double alongRuling = (b0.z + t * (b1.z - b0.z)) - (a0.z + t * (a1.z - a0.z));
    // p - foot = along * direction + v * ruling
    double determinant = cross(direction[0], direction[1], rulingX, rulingY);
    double squares = (direction[0] * direction[0] + direction[1] * direction[1]) *
                     (rulingX * rulingX + rulingY * rulingY);
    if (!(determinant * determinant > MinimumSine * MinimumSine * squares)) return false;
    double dx = p.pixel - foot.pixel, dy = p.line - foot.line;
    double along = cross(dx, dy, rulingX, rulingY) / determinant;
    double v = cross(direction[0], direction[1], dx, dy) / determinant;
    double footChainage = chainage + along;
    std::size_t j = quadAt(edge, footChainage, i);
    double f = fractionAt(edge[j], edge[j + 1], footChainage);
    level = (edge[j].z + f * (edge[j + 1].z - edge[j].z)) + v * alongRuling;
    return true;
}

// How much of the mean of the two strips' levels a cell this many cells
// from their common section takes: all of it where the sampling of a point
// on the section reaches (up to a cell's diagonal), none from twice that on,
// smoothly between.
double nearSectionWeight(double cells) {
    if (cells <= SectionBand) return 1;
    if (cells >= 2 * SectionBand) return 0;
    double f = (2 * SectionBand - cells) / SectionBand;
    return f * f * (3 - 2 * f);
}

// The edge of a quad on one of its strip's sections, and the burned pair
// beyond that section, if any.
struct SectionEdge {
    const PairStrip* beyond = nullptr;
    bool beyondOnLower = false;  // the section is the lower one of `beyond`
    StripCorner from, to;
    double length = 0;  // in cells
    double span = 0;    // in metres of chainage
    // The section's way, per metre of chainage, where the edge has a span.
    std::array<double, 2> direction{};
    // The quad of `beyond` that the last cell asked for (see quadAt).
    std::size_t& hint;

    SectionEdge(const PairStrip* pair, bool onLower, const StripCorner& a, const StripCorner& b,
                std::size_t& quadHint)
        : beyond(pair),
          beyondOnLower(onLower),
          from(a),
          to(b),
          length(std::hypot(b.at.pixel - a.at.pixel, b.at.line - a.at.line)),
          span(b.chainage - a.chainage),
          hint(quadHint) {
        if (beyond != nullptr && span > 0) {
            direction = {(to.at.pixel - from.at.pixel) / span, (to.at.line - from.at.line) / span};
        }
    }

    // The distance in cells of p from the line of the edge.
    double distance(PixelPoint p) const {
        double dx = p.pixel - from.at.pixel, dy = p.line - from.at.line;
        if (!(length > 0)) return std::hypot(dx, dy);
        return std::fabs(cross(to.at.pixel - from.at.pixel, to.at.line - from.at.line, dx, dy)) /
               length;
    }

    // What a cell of the quad at cross fraction t adds to its level: half
    // the way to the level of the pair beyond, as much as its distance lets
    // it.
    double towardsBeyond(double t, PixelPoint centre, double level) const {
        if (beyond == nullptr) return 0;
        double w = nearSectionWeight(distance(centre));
        if (!(w > 0)) return 0;
        if (!(span > 0)) return 0;
        double chainage = from.chainage + t * span;
        PixelPoint foot{from.at.pixel + t * (to.at.pixel - from.at.pixel),
                        from.at.line + t * (to.at.line - from.at.line)};
        double other;
        if (!levelBeyond(*beyond, beyondOnLower, chainage, foot, direction, centre, hint, other)) {
            return 0;
        }
        return w * ((other - level) / 2);
    }
};

// The quads of the pairs beyond a strip's two sections that its cells last
// asked for (see quadAt), kept from quad to quad of the strip.
struct BeyondHints {
    std::size_t lower = 0;
    std::size_t upper = 0;
};

void burnQuad(const PairStrip& strip, std::size_t i, const BurnRules& rules,
              const BlockBefore& before, CellBlock& block, StripEffect& stripEffect,
              BeyondHints& hints) {
    const PixelPoint corners[4] = {strip.a[i].at, strip.a[i + 1].at, strip.b[i + 1].at,
                                   strip.b[i].at};
    double top = corners[0].line, bottom = corners[0].line;
    double left = corners[0].pixel, right = corners[0].pixel;
    for (const PixelPoint& c : corners) {
        top = std::min(top, c.line);
        bottom = std::max(bottom, c.line);
        left = std::min(left, c.pixel);
        right = std::max(right, c.pixel);
    }
    if (right < block.column0 || left > block.column0 + block.width) return;
    int row0 = std::max(block.row0, static_cast<int>(std::ceil(top - 0.5)));
    int row1 = std::min(block.row0 + block.height - 1, static_cast<int>(std::floor(bottom - 0.5)));
    if (row0 > row1) return;
    QuadLevels z{strip.a[i].z, strip.a[i + 1].z, strip.b[i].z, strip.b[i + 1].z};
    // Near a section shared with another burned pair, the level moves
    // towards that pair's (see block_burn.h).
    const SectionEdge lowerEdge(strip.before, false, strip.a[i], strip.a[i + 1], hints.lower);
    const SectionEdge upperEdge(strip.after, true, strip.b[i], strip.b[i + 1], hints.upper);
    // Summed cell by cell as before, in a copy that the writes to the
    // block's cells cannot alias, so that it stays in registers.
    StripEffect effect = stripEffect;
    const bool survey = rules.mode == BurnMode::survey;
    for (int row = row0; row <= row1; ++row) {
        double line = row + 0.5;
        Interval stretch{};
        if (!rowStretch(corners, line, stretch)) continue;
        int column0 = std::max(block.column0, static_cast<int>(std::ceil(stretch.from - 0.5)));
        int column1 = std::min(block.column0 + block.width - 1,
                               static_cast<int>(std::floor(stretch.to - 0.5)));
        for (int column = column0; column <= column1; ++column) {
            std::size_t index =
                static_cast<std::size_t>(row - block.row0) * static_cast<std::size_t>(block.width) +
                static_cast<std::size_t>(column - block.column0);
            const bool valid = before.valid[index] != 0;
            // Cells that no level of this strip can change are not located:
            // nodata that stays so, and in survey mode a cell at or below
            // the lowest level the strip gives.
            if (!valid && !rules.fillNoData) continue;
            if (valid && survey && before.levels[index] <= strip.lowestSurveyed) continue;
            double t, v;
            PixelPoint centre{column + 0.5, line};
            if (!invertBilinear(corners[0], corners[1], corners[2], corners[3], centre, t, v)) {
                continue;
            }
            // A valid cell in slot mode takes no survey level.
            double level = 0;
            if (survey || !valid) {
                double levelA = z.a0 + t * (z.a1 - z.a0);
                double levelB = z.b0 + t * (z.b1 - z.b0);
                double blend = (1 - v) * levelA + v * levelB;
                level = blend + lowerEdge.towardsBeyond(t, centre, blend) +
                        upperEdge.towardsBeyond(t, centre, blend);
                level = std::max(level, strip.lowestSurveyed);
            }
            applyCell(strip, rules, level, v, before, block, index, effect);
        }
    }
    stripEffect = effect;
}

bool meetsBlock(const PairStrip& strip, const CellBlock& block) {
    return strip.high.pixel >= block.column0 && strip.low.pixel <= block.column0 + block.width &&
           strip.high.line >= block.row0 && strip.low.line <= block.row0 + block.height;
}

}  // namespace

bool invertBilinear(PixelPoint a, PixelPoint b, PixelPoint c, PixelPoint d, PixelPoint p, double& t,
                    double& v) {
    double ex = b.pixel - a.pixel, ey = b.line - a.line;
    double fx = d.pixel - a.pixel, fy = d.line - a.line;
    double gx = a.pixel - b.pixel + c.pixel - d.pixel, gy = a.line - b.line + c.line - d.line;
    double hx = p.pixel - a.pixel, hy = p.line - a.line;
    double k2 = cross(gx, gy, fx, fy);
    double k1 = cross(ex, ey, fx, fy) + cross(hx, hy, gx, gy);
    double k0 = cross(hx, hy, ex, ey);
    double roots[2];
    int count = 0;
    if (k2 == 0) {
        if (k1 == 0) return false;
        roots[count++] = -k0 / k1;
    } else {
        double discriminant = k1 * k1 - 4 * k0 * k2;
        if (discriminant < 0) {
            if (discriminant < -1e-12 * k1 * k1) return false;
            discriminant = 0;
        }
        // The form without cancellation: q and the product of the roots.
        double q = -0.5 * (k1 + std::copysign(std::sqrt(discriminant), k1));
        if (q != 0) roots[count++] = k0 / q;
        roots[count++] = q / k2;
    }
    for (int r = 0; r < count; ++r) {
        double vr = roots[r];
        if (!std::isfinite(vr)) continue;
        double tr = crossFraction(a, b, c, d, p, vr);
        if (std::isfinite(tr) && acceptable(tr, vr)) {
            t = std::clamp(tr, 0.0, 1.0);
            v = std::clamp(vr, 0.0, 1.0);
            return true;
        }
    }
    return false;
}

void burnBlock(std::span<const PairStrip* const> strips, const BurnRules& rules,
               const CellBlock& cellsBefore, CellBlock& block, std::vector<StripEffect>& effects) {
    effects.assign(strips.size(), StripEffect{});
    const BlockBefore before{cellsBefore.levels, cellsBefore.valid};
    for (std::size_t s = 0; s < strips.size(); ++s) {
        const PairStrip& strip = *strips[s];
        if (!meetsBlock(strip, block)) continue;
        BeyondHints hints;
        for (std::size_t i = 0; i + 1 < strip.a.size(); ++i) {
            burnQuad(strip, i, rules, before, block, effects[s], hints);
        }
    }
}

}  // namespace trelvane::burn
