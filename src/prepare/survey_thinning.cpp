/*
 * Greedy thinning of surveyed profiles: thinProfile keeps taking the cheapest inner point out of a
 * Thinning until the count fits or the next removal costs too much, then measures what the kept
 * points lose. thinSurveys applies this to the sections that are over the limit and replaces plan
 * and levels together, so that they still match index for index. Costs are measured against the
 * original points of a span, removed ones included, so small errors cannot add up unnoticed over
 * many removals.
 */
#include "prepare/survey_thinning.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "gis/gis_error.h"
#include "prepare/prepared_files.h"
#include "prepare/section_line.h"

namespace trelvane::prepare {

namespace {

// The removal state: the remaining points as a linked list over the
// indices, and for each remaining inner point what its removal would cost.
class Thinning {
  public:
    Thinning(std::span<const double> stations, std::span<const double> levels)
        : stations_(stations),
          levels_(levels),
          previous_(stations.size()),
          next_(stations.size()),
          cost_(stations.size(), 0) {
        // previous_[0] wraps around and is not read, as the first point gets no cost; next_ of the
        // last point is the size, which ends the walk in kept().
        for (std::size_t i = 0; i < stations.size(); ++i) {
            previous_[i] = i - 1;
            next_[i] = i + 1;
        }
        // Only inner points enter the queue, so the ends cannot be removed; with fewer than three
        // points it stays empty.
        for (std::size_t i = 1; i + 1 < stations.size(); ++i) updateCost(i);
    }

    bool empty() const { return queue_.empty(); }
    double cheapestCost() const { return queue_.begin()->first; }

    // Needs a non-empty queue. Equal costs go lowest index first.
    void removeCheapest() {
        std::size_t i = queue_.begin()->second;
        queue_.erase(queue_.begin());
        std::size_t before = previous_[i];
        std::size_t after = next_[i];
        next_[before] = after;
        previous_[after] = before;
        // Only the two neighbours' spans have grown, so other costs still hold. With stations {0,
        // 1, 2, 3} and levels {5, 4.995, 5, 3}, removing point 1 raises point 2's cost from 1.0025
        // to about 1.333.
        if (before > 0) updateCost(before);
        if (after + 1 < stations_.size()) updateCost(after);
    }

    std::vector<std::size_t> kept() const {
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < stations_.size(); i = next_[i]) indices.push_back(i);
        return indices;
    }

    // The largest vertical distance of the points strictly between a and b
    // from the straight line between them.
    double spanError(std::size_t a, std::size_t b) const {
        double error = 0;
        for (std::size_t i = a + 1; i < b; ++i) {
            error = std::max(error, std::fabs(levels_[i] - lineLevel(a, b, stations_[i])));
        }
        return error;
    }

  private:
    double lineLevel(std::size_t a, std::size_t b, double station) const {
        double run = stations_[b] - stations_[a];
        // Points at one station would divide by zero; the level of a stands in.
        if (!(run > 0)) return levels_[a];
        return levels_[a] + (levels_[b] - levels_[a]) * ((station - stations_[a]) / run);
    }

    void updateCost(std::size_t i) {
        // The old cost is part of the key, so the entry must go before cost_ changes; on the first
        // call there is none to erase.
        queue_.erase({cost_[i], i});
        cost_[i] = spanError(previous_[i], next_[i]);
        queue_.insert({cost_[i], i});
    }

    std::span<const double> stations_;
    std::span<const double> levels_;
    std::vector<std::size_t> previous_;
    std::vector<std::size_t> next_;
    std::vector<double> cost_;
    std::set<std::pair<double, std::size_t>> queue_;
};

}  // namespace

ThinnedProfile thinProfile(std::span<const double> stations, std::span<const double> levels,
                           std::size_t maxPoints, double tolerance) {
    Thinning thinning(stations, levels);
    std::size_t count = stations.size();
    while (count > maxPoints && !thinning.empty() && thinning.cheapestCost() <= tolerance) {
        thinning.removeCheapest();
        --count;
    }
    ThinnedProfile thinned{thinning.kept(), 0};
    // Each final span was priced when its last point went, so this stays within the tolerance; it
    // is 0 when nothing was removed.
    for (std::size_t k = 1; k < thinned.kept.size(); ++k) {
        thinned.largestChange = std::max(thinned.largestChange,
                                         thinning.spanError(thinned.kept[k - 1], thinned.kept[k]));
    }
    return thinned;
}

void thinSurveys(std::vector<Section>& sections, std::size_t maxPoints, double tolerance,
                 const std::string& layer) {
    for (Section& section : sections) {
        std::size_t count = section.plan.size();
        if (count <= maxPoints) continue;
        std::vector<double> stations = stationsAlong(section.plan);
        ThinnedProfile thinned = thinProfile(stations, section.levels, maxPoints, tolerance);
        // Thrown before this section changes, though earlier ones may already be thinned.
        if (thinned.kept.size() > maxPoints) {
            throw gis::GisError(layer + ", " + sectionName(section) + ": " + std::to_string(count) +
                                " surveyed points; thinned within " + threeDecimals(tolerance) +
                                " m (--thin) it keeps " + std::to_string(thinned.kept.size()) +
                                ", more than the " + std::to_string(maxPoints) +
                                " that the run takes: give a larger "
                                "--thin");
        }
        std::vector<gis::PlanPoint> plan;
        std::vector<double> levels;
        for (std::size_t i : thinned.kept) {
            plan.push_back(section.plan[i]);
            levels.push_back(section.levels[i]);
        }
        section.plan = std::move(plan);
        section.levels = std::move(levels);
        section.changes.push_back(
            "its " + std::to_string(count) + " surveyed points are thinned to " +
            std::to_string(thinned.kept.size()) + " within " + threeDecimals(tolerance) +
            " m (largest change " + threeDecimals(thinned.largestChange) + " m)");
    }
}

}  // namespace trelvane::prepare
