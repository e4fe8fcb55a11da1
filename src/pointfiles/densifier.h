// The densifier: copies an input point file with every segment between two
// consecutive points of a section cut into DensifySteps equal steps.
//
// A section of n points becomes 20 × (n - 1) + 1 records: for each segment its
// start point and 19 points toward its end, at previous + (delta × (k - 1)) / 20
// for k = 1..20, and the last point once. Sections of two, three and one points
// give 21, 41 and 1 records.
//
// The records may be composed on several threads (pointfiles/parallel_densifier):
// the file, every write(2) of it and every failure stay those of the plain
// record-by-record loop, which one thread runs.
#pragma once

#include <string_view>

#include "parallel/run_threads.h"
#include "pointfiles/densify_steps.h"
#include "textio/text_file.h"

namespace trelvane {

// Reads the input file, then writes the densified file through output. Both
// are closed when it returns; every failure raises the run's file error. The
// densified file is created only after the input's header line has been read.
void densifyPointFile(std::string_view inputPath, std::string_view outputPath, TextFile& output,
                      const RunThreads& threads);

}  // namespace trelvane
