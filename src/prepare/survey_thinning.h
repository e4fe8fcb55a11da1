// Thinning of a dense surveyed profile to the points that the run takes.
//
// Points go one at a time, always the one whose loss changes the profile
// least: the largest vertical distance, at the removed points between its two
// remaining neighbours, from the straight line between those neighbours (in
// station and level). It stops when few enough points are left, or when the
// next removal would move some removed point by more than the tolerance. The
// first and last points always stay.
//
//   stations {0, 1, 2, 3}, levels {5, 4.995, 5, 3}, at most 3 points within
//   0.01 gives {0, 2, 3}: point 1 lies 0.005 below the line from 0 to 2.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "prepare/sections.h"

namespace trelvane::prepare {

struct ThinnedProfile {
    std::vector<std::size_t> kept;  // indices into the profile, in order
    double largestChange = 0;       // at a removed point, from the thinned profile
};

ThinnedProfile thinProfile(std::span<const double> stations, std::span<const double> levels,
                           std::size_t maxPoints, double tolerance);

// Thins every section of more than maxPoints surveyed points, with a change
// noted on it. GisError naming the layer (`layer`) and the section when even
// within the tolerance more than maxPoints are left.
void thinSurveys(std::vector<Section>& sections, std::size_t maxPoints, double tolerance,
                 const std::string& layer);

}  // namespace trelvane::prepare
