// trelvane-burn's work: read the run folder, plan the burn, rewrite the
// raster block by block, check the result against the survey, write the
// side outputs and the summary. Gives the exit status: 0 done, 1 failed
// (one message on standard error, the folder as it was).
#pragma once

#include "burn/burn_options.h"

namespace trelvane::burn {

// How the program ends once the burn is done. A process about to end
// need not free what the burn holds, which takes a share of a large run's
// time, nor wait while the system takes its memory back: it ends as soon
// as the summary is out, and a helper gives the memory back after it. The
// outputs are closed and in place, and the summary is flushed, before the
// process ends.
enum class Ending { returnStatus, exitWithoutFreeing };

int runBurnProgram(const BurnOptions& options, Ending ending = Ending::returnStatus);

}  // namespace trelvane::burn
