#include "store/profile_store.h"

namespace trelvane {

// Only a strictly lower z replaces the minimum, so the first of several equally
// low points stays the thalweg, and a z of 1e9 or more never becomes it.
void updateLevels(SectionProfile& section, const ProfilePoint& p, bool keepThalweg) {
    if (!(p.z < section.minZ)) return;
    section.minZ = p.z;
    if (keepThalweg) section.thalweg = Thalweg{p.z, p.x, p.y};
}

std::size_t pointsOf(const ProfileSet& set, int32_t n) {
    std::size_t points = 0;
    for (int32_t s = 1; s <= n && s <= MaxSections; ++s) {
        points += static_cast<std::size_t>(set.section(s).pointCount);
    }
    return points;
}

void startSection(ProfileSet& set, int32_t s, const ProfilePoint& p, bool keepThalweg) {
    SectionProfile& section = set.section(s);
    section.pointCount = 1;
    section.minZ = MinimumSearchStart;
    section.points[0] = p;
    updateLevels(section, p, keepThalweg);
}

void appendPoint(ProfileSet& set, int32_t s, const ProfilePoint& p, bool keepThalweg) {
    SectionProfile& section = set.section(s);
    section.pointCount += 1;
    section.points[section.pointCount - 1] = p;
    updateLevels(section, p, keepThalweg);
}

}  // namespace trelvane
