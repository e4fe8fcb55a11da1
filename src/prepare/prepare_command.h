// The command line of trelvane-prepare: its options (CLI11), the one call
// that does the work, and the exit status: 0 done, 1 failed (one message on
// standard error), 2 a usage error.
//
//   trelvane-prepare --survey xs.geojson --dem dem.tif --out river
#pragma once

namespace trelvane::prepare {

int prepareCommand(int argc, char** argv);

}  // namespace trelvane::prepare
