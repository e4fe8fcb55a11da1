// The lines along which the DEM is sampled when they are not the surveyed
// lines: a layer of one line per section, matched to the sections on the
// section field and brought into the output CRS.
//
//   cut lines with ids {"XS-A", "XS-B", "XS-Z"} for sections "XS-A", "XS-B"
//   give each section its line and warn that 1 cut line matches no section;
//   a section without one, or two lines with one id, is an error.
#pragma once

#include <vector>

#include "prepare/crs_choice.h"
#include "prepare/prepare_options.h"
#include "prepare/sections.h"

namespace trelvane::prepare {

// Gives every section its cut line from options.cutLines; nothing without
// one. GisError naming the layer and the section when they do not match.
PrepareNotes attachCutLines(const PrepareOptions& options, const CrsChoice& crs,
                            std::vector<Section>& sections);

}  // namespace trelvane::prepare
