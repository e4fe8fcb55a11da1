// A small reach for the tests of trelvane-prepare: a straight valley running
// north (EPSG:25832), its channel 30 m wide with the bed 10 + 0.2 |x - 500050|
// up to the water level 13, banks of slope 1 up to a flat floodplain at 16,
// and a DEM of it in 1 m cells whose channel is filled to the water level.
#pragma once

#include <string>
#include <vector>

#include "gis/test_rasters.h"
#include "gis/test_vectors.h"
#include "support/program_run.h"

namespace trelvane::testing {

constexpr double WaterLevel = 13;
constexpr int ReachEpsg = 25832;

double valleyGround(double x);

// Two sections across the valley, "XS-B" at y 6100040 first, then "XS-A" at
// y 6100020, from x 500010 to 500090 with a vertex every metre.
std::vector<gis::SurveySection> valleySections();

// The DEM: 100 x 60 cells of 1 m, corner at (500000, 6100060), a tiled
// Float32 GeoTIFF.
TestRaster valleyRaster();
void writeValleyDem(const std::string& path, int epsg = ReachEpsg);

// trelvane-prepare with these arguments in the folder.
ProgramResult runPrepareProgram(const std::vector<std::string>& arguments,
                                const std::filesystem::path& folder);

// The records of a point file: each line after the header as its five numbers.
std::vector<std::vector<double>> pointRecords(const std::string& text);

// Every entry below the folder (files with their bytes, folders by name), to
// see that nothing changed.
std::vector<std::string> folderSnapshot(const std::filesystem::path& folder);

}  // namespace trelvane::testing
