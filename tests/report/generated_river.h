// A run folder of many sections for the report's larger tests: straight
// cross-sections one above the other, a channel in each, the DEM a little
// deeper than the survey and, every seventh section, a little shallower (a
// negative offset).
#pragma once

#include "support/program_run.h"

namespace trelvane::testing {

// Trelvane.txt (inputs beside it, outputs in out/), surveyed.txt and dem.txt.
void writeGeneratedRiver(const TempFolder& folder, int sections, int points);

}  // namespace trelvane::testing
