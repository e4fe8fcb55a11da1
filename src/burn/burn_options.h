// The command line of trelvane-burn:
//   trelvane-burn --dem RASTER [--mode survey|slot] [--out FILE] [--depth FILE]
//                 [--water-tolerance METRES] [--extend-ends METRES] [--fill-nodata]
//                 [--crs EPSG:NNNN] [--progress]
#pragma once

#include <optional>
#include <string>

#include "burn/block_burn.h"

namespace trelvane::burn {

struct BurnOptions {
    std::string dem;
    BurnMode mode = BurnMode::survey;
    std::string out;    // empty: <output prefix>dem_burned.tif
    std::string depth;  // empty: none
    double waterTolerance = 0.05;
    double extendEnds = 0;
    bool fillNoData = false;
    std::string crs;  // empty: crs.wkt, when the folder has one
    bool progress = false;
};

// Parses the command line. Gives the exit status to end with at once: 0
// after --help, 2 after a usage error, its message written; nullopt to go on.
std::optional<int> parseBurnOptions(int argc, char** argv, BurnOptions& options);

}  // namespace trelvane::burn
