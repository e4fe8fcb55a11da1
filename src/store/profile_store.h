// The profile store: for every section number 1..MaxSections the points of a
// densified file in file order, their count, the lowest level and, in the
// surveyed set, the thalweg (the first point with that lowest level).
//
// A set is created zero-filled at full capacity (see run/run_state) and every
// value that loading does not write reads as 0: a section that a file does not
// use has pointCount 0, minZ 0.0 and thalweg (0, 0, 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pointfiles/densify_steps.h"
#include "pointfiles/point_record.h"

namespace trelvane {

constexpr int32_t MaxSections = 2000;
constexpr int32_t MaxPointsPerSection = 10000;

// The most points a section of an input point file may have: each segment
// between two of them becomes DensifySteps steps in the store, so n points
// take (n - 1) * DensifySteps + 1 of its places.
constexpr int32_t MaxInputPointsPerSection = (MaxPointsPerSection - 1) / DensifySteps + 1;
static_assert((MaxInputPointsPerSection - 1) * DensifySteps + 1 <= MaxPointsPerSection &&
              MaxInputPointsPerSection * DensifySteps + 1 > MaxPointsPerSection);

// Every minimum search starts above any level of the system.
constexpr double MinimumSearchStart = 1e9;

struct Thalweg {
    double z;
    double x;
    double y;
};

// The points stay next to the section's own fields, so a small run touches a
// few pages per section of the huge, lazily zeroed store.
struct SectionProfile {
    int32_t pointCount;
    double minZ;
    Thalweg thalweg;
    ProfilePoint points[MaxPointsPerSection];

    // Point i, numbered from 1.
    const ProfilePoint& point(int32_t i) const { return points[i - 1]; }
};

struct ProfileSet {
    int32_t sectionCount;  // the section number of the first record loaded
    SectionProfile sections[MaxSections];

    // Section s, numbered from 1.
    SectionProfile& section(int32_t s) { return sections[s - 1]; }
    const SectionProfile& section(int32_t s) const { return sections[s - 1]; }
};

// The points of sections 1..n together: the work of a walk over them.
std::size_t pointsOf(const ProfileSet& set, int32_t n);

// The level update: a z strictly below the section's minZ becomes its minZ
// and, with keepThalweg, the point becomes its thalweg.
void updateLevels(SectionProfile& section, const ProfilePoint& p, bool keepThalweg);

// Point 1 of section s := p, pointCount := 1, minZ := 1e9, then the level update.
void startSection(ProfileSet& set, int32_t s, const ProfilePoint& p, bool keepThalweg);

// Point pointCount + 1 of section s := p, counted, then the level update. The
// caller makes sure that pointCount is below MaxPointsPerSection.
void appendPoint(ProfileSet& set, int32_t s, const ProfilePoint& p, bool keepThalweg);

}  // namespace trelvane
