#include "report/water_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trelvane {

namespace {

// Far below the files' last decimal, so that 13.050 over a lowest level of
// 13.000 is within the band whatever the doubles' last bits.
constexpr double LevelSlack = 1e-9;

// The share of the segment from a to b that lies at or below level.
double shareAtOrBelow(double a, double b, double level) {
    bool aIn = a <= level + LevelSlack;
    bool bIn = b <= level + LevelSlack;
    if (aIn && bIn) return 1;
    if (!aIn && !bIn) return 0;
    double low = std::min(a, b);
    double high = std::max(a, b);
    return std::clamp((level - low) / (high - low), 0.0, 1.0);
}

}  // namespace

double waterWidth(std::span<const ProfilePoint> dem) {
    if (dem.size() < 2) return 0;
    double lowest = dem[0].z;
    for (const ProfilePoint& p : dem) lowest = std::min(lowest, p.z);
    double level = lowest + WaterSurfaceBand;
    double width = 0;
    for (std::size_t i = 1; i < dem.size(); ++i) {
        double length = std::fabs(dem[i].station - dem[i - 1].station);
        width += length * shareAtOrBelow(dem[i - 1].z, dem[i].z, level);
    }
    return width;
}

double meanMissingDepth(double missingArea, double waterWidth) {
    if (!(waterWidth > 0)) return std::numeric_limits<double>::quiet_NaN();
    return missingArea / waterWidth;
}

}  // namespace trelvane
