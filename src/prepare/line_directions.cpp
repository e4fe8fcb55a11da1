/*
 * Compares the directions of lines drawn across the channel by their end points alone; the
 * vertices between play no part. orientCutLines uses runsAgainst to turn cut lines round in place,
 * while warnOppositeDirections changes no line and only adds warnings.
 */
#include "prepare/line_directions.h"

#include <algorithm>
#include <cmath>

namespace trelvane::prepare {

namespace {

double distance(const gis::PlanPoint& a, const gis::PlanPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

bool runsAgainst(std::span<const gis::PlanPoint> line, std::span<const gis::PlanPoint> other) {
    if (line.size() < 2 || other.size() < 2) return false;
    // For the cut line (11,1)-(-1,1) against (0,0)-(10,0), same is about 22.1 and crossed about
    // 2.8, so it runs against. A tie counts as the same direction.
    double same = distance(line.front(), other.front()) + distance(line.back(), other.back());
    double crossed = distance(line.front(), other.back()) + distance(line.back(), other.front());
    return crossed < same;
}

void orientCutLines(std::vector<Section>& sections) {
    for (Section& section : sections) {
        // A section without a cut line has too few points for runsAgainst and is left alone.
        if (!runsAgainst(section.cutLine, section.plan)) continue;
        std::reverse(section.cutLine.begin(), section.cutLine.end());
        section.changes.push_back("its cut line ran against the survey and is reversed");
    }
}

void warnOppositeDirections(std::vector<Section>& sections) {
    for (std::size_t i = 1; i < sections.size(); ++i) {
        const std::vector<gis::PlanPoint>& lower = sections[i - 1].plan;
        const std::vector<gis::PlanPoint>& line = sections[i].plan;
        double dot = (lower.back().x - lower.front().x) * (line.back().x - line.front().x) +
                     (lower.back().y - lower.front().y) * (line.back().y - line.front().y);
        // Lines along (10,0) and (-10,0) give -100 and a warning; a right angle gives 0 and none.
        if (!(dot < 0)) continue;
        sections[i].warnings.push_back(
            "drawn across the channel the other way from " + sectionName(sections[i - 1]) +
            ": their first points lie on opposite banks, which moves the offsets");
    }
}

}  // namespace trelvane::prepare
