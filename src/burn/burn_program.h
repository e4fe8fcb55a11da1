// trelvane-burn's work: read the run folder, plan the burn, rewrite the
// raster block by block, check the result against the survey, write the
// side outputs and the summary. Gives the exit status: 0 done, 1 failed
// (one message on standard error, the folder as it was).
#pragma once

#include "burn/burn_options.h"

namespace trelvane::burn {

int runBurnProgram(const BurnOptions& options);

}  // namespace trelvane::burn
