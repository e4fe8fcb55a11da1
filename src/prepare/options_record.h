// The record of how prepare made a folder, for whoever reads the folder later
// (trelvane-report shows it on its page): PrepareOptionsFileName,
// prepare_options.txt, beside the
// section index, the program and its version, then one option a line as it
// was given, with the values that prepare chose where an option was left out.
//
//   trelvane-prepare 1.0.0
//   --survey sections.geojson
//   --dem dem.tif
//   --spacing 1.000 (the DEM's cell size)
//   --extend 0.000
//   --thin 0.010
//   --out river
#pragma once

#include <string>

#include "prepare/prepare_options.h"
#include "run/run_files.h"

namespace trelvane::prepare {

// The record's text, LF line ends; `spacing` is the spacing used.
std::string optionsRecordText(const PrepareOptions& options, double spacing);

}  // namespace trelvane::prepare
