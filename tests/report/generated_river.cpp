/*
 * Writes a run folder whose size the caller picks, with both point files computed by one formula
 * so that survey and DEM differ by a known amount. Sections run from the highest number down to 1,
 * and points must be at least 2, because the spacing divides by points - 1.
 */
#include "report/generated_river.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace trelvane::testing {

namespace {

std::string pointFile(int sections, int points, bool dem) {
    std::vector<std::string> lines{"CS X Y Station Z"};
    for (int s = sections; s >= 1; --s) {
        // In mid-channel section 7 is surveyed at 20.07 - 4 = 16.07 and lies at 16.22 in the DEM.
        double deeper = dem ? (s % 7 == 0 ? -0.15 : 0.4) : 0.0;
        for (int j = 0; j < points; ++j) {
            double t = static_cast<double>(j) / (points - 1);
            double z = 20.0 + s * 0.01 - 4.0 * std::sin(t * M_PI) - deeper * std::sin(t * M_PI);
            char line[96];
            std::snprintf(line, sizeof line, "%d %.2f %.2f %.2f %.2f", s, 500000.0 + t * 80.0,
                          6000000.0 + s * 50.0 + (dem ? 0.3 : 0.0), t * 80.0, z);
            lines.push_back(line);
        }
    }
    return crlfLines(lines);
}

}  // namespace

void writeGeneratedRiver(const TempFolder& folder, int sections, int points) {
    folder.write("Trelvane.txt", runConfig("", "out/", "surveyed.txt", "dem.txt"));
    folder.write("surveyed.txt", pointFile(sections, points, false));
    folder.write("dem.txt", pointFile(sections, points, true));
    std::filesystem::create_directories(folder.path() / "out");
}

}  // namespace trelvane::testing
