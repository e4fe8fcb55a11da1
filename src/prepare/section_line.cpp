#include "prepare/section_line.h"

#include <cmath>

#include "offset/section_result.h"

namespace trelvane::prepare {

namespace {

// Half of the last written digit of a station.
constexpr double ShortestLastStep = 0.0005;
constexpr double TooManySteps = 1e15;

double distance(const PlanPoint& a, const PlanPoint& b) {
    return planDistance(b.x, b.y, a.x, a.y);
}

// `from` moved by `length` away from `towards`.
PlanPoint beyond(const PlanPoint& from, const PlanPoint& towards, double length) {
    double span = distance(from, towards);
    return {from.x + (from.x - towards.x) / span * length,
            from.y + (from.y - towards.y) / span * length};
}

}  // namespace

std::vector<double> stationsAlong(std::span<const PlanPoint> line) {
    std::vector<double> stations;
    stations.reserve(line.size());
    double station = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i > 0) station += distance(line[i - 1], line[i]);
        stations.push_back(station);
    }
    return stations;
}

double planLength(std::span<const PlanPoint> line) {
    return line.empty() ? 0.0 : stationsAlong(line).back();
}

std::vector<PlanPoint> extendedLine(std::span<const PlanPoint> line, double extend) {
    std::vector<PlanPoint> extended(line.begin(), line.end());
    if (extend == 0 || planLength(line) == 0) return extended;
    std::size_t second = 1;
    while (distance(line[0], line[second]) == 0) ++second;
    std::size_t lastButOne = line.size() - 2;
    while (distance(line.back(), line[lastButOne]) == 0) --lastButOne;
    extended.front() = beyond(line[0], line[second], extend);
    extended.back() = beyond(line.back(), line[lastButOne], extend);
    return extended;
}

namespace {

// Whether step k (k >= 1) lies before the end by more than the shortest last
// step; profilePositions and profilePositionCount share this one test.
bool stepBeforeEnd(std::size_t k, double length, double spacing) {
    return length - static_cast<double>(k) * spacing > ShortestLastStep;
}

}  // namespace

std::size_t profilePositionCount(double length, double spacing) {
    // The steps before the end are k = 1..m; m from the quotient, then set
    // right where rounding put it one off.
    double estimate = std::ceil((length - ShortestLastStep) / spacing) - 1;
    // Far beyond any profile the run takes, and beyond what a size_t holds.
    if (!(estimate < TooManySteps)) return static_cast<std::size_t>(TooManySteps);
    std::size_t m = estimate > 0 ? static_cast<std::size_t>(estimate) : 0;
    while (m > 0 && !stepBeforeEnd(m, length, spacing)) --m;
    while (stepBeforeEnd(m + 1, length, spacing)) ++m;
    return 1 + m + (length > 0 ? 1 : 0);
}

std::vector<ProfilePosition> profilePositions(std::span<const PlanPoint> line, double spacing) {
    std::vector<ProfilePosition> positions;
    std::vector<double> stations = stationsAlong(line);
    double length = stations.back();
    std::size_t segment = 0;
    for (std::size_t k = 0;; ++k) {
        double station = static_cast<double>(k) * spacing;
        if (k > 0 && !stepBeforeEnd(k, length, spacing)) break;
        while (segment + 2 < line.size() && stations[segment + 1] <= station) ++segment;
        const PlanPoint& a = line[segment];
        const PlanPoint& b = line[segment + 1];
        double span = stations[segment + 1] - stations[segment];
        double t = span > 0 ? (station - stations[segment]) / span : 0.0;
        positions.push_back({{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, station});
    }
    if (length > 0) positions.push_back({line.back(), length});
    return positions;
}

}  // namespace trelvane::prepare
