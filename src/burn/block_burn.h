// Burning the strips of the channel into one block of cells.
//
// Every cell centre inside a strip is located by inverting the bilinear map
// of the quad it lies in, which gives its cross coordinate within the quad
// (t) and its place along the channel (v).
// - survey: its level is the blend of the two surveyed levels there, never
//   below the lower of the two sections' lowest surveyed points; the cell
//   takes the lower of that level and its own.
//   Near a section that two burned pairs share, the blend of each pair bends
//   there, and bilinear sampling of the section line, which reads the cells
//   on both sides, would see a quarter of a cell of the change of slope. So
//   within 1.5 cells of the section a cell takes the mean of its own pair's
//   level and the level of the pair beyond, carried across the section along
//   that pair's ruling (from the surveyed level where the ruling meets the
//   section, changing as it changes along the ruling); that mean is one
//   smooth surface through the surveyed line. From 1.5 to 3
//   cells the cell passes smoothly back to its own pair's level. Where the
//   two pairs continue one another (a linear change along the channel) the
//   mean is the level itself.
// - slot: where the cell stands at or below the blended water surface plus
//   the tolerance, it is lowered by the blended slot depth.
// A cell that several strips reach takes the lowest level of them. A nodata
// cell stays nodata, unless filling is asked for: then it takes the survey
// level. Nothing is ever raised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "burn/pair_strip.h"
#include "gis/raster_rewrite.h"

namespace trelvane::burn {

enum class BurnMode : uint8_t { survey, slot };

struct BurnRules {
    BurnMode mode = BurnMode::survey;
    double tolerance = 0.05;
    bool fillNoData = false;
};

// Cells (column0 + i, row0 + j) at index j * width + i, as levels.
using CellBlock = gis::LevelBlock;

// What one strip did to a block: the cells it lowered (or filled), and its
// lowering against the level the cell had before any strip.
struct StripEffect {
    std::size_t cells = 0;
    std::size_t filled = 0;
    double loweringSum = 0;
    double loweringMax = 0;
};

// The cross coordinate t and the place along v of a point in a quad a, b, c,
// d (t along a-b, v along a-d), both within 0..1, or false when the point is
// not in the quad.
bool invertBilinear(PixelPoint a, PixelPoint b, PixelPoint c, PixelPoint d, PixelPoint p, double& t,
                    double& v);

// Burns the strips into the block, which holds the cells of `before` to
// begin with; effects gets one entry per strip, in order.
void burnBlock(std::span<const PairStrip* const> strips, const BurnRules& rules,
               const CellBlock& before, CellBlock& block, std::vector<StripEffect>& effects);

}  // namespace trelvane::burn
