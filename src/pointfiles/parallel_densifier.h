// The densifier's record loop with the records composed on several threads.
//
// The calling thread reads the input records in order with the very
// statements of the plain loop, so every read, its failure and its record
// are the same. Workers compose the densified records of bounded windows of
// input records into chunks; the calling thread copies the chunks into the
// output file in order, with the same write(2) calls at the same places.
//
// A failure met while reading is raised once everything that the plain loop
// would have written before it is written. A chunk during which a trapping
// floating-point exception was raised is written again on the plain, trapping
// path, so that the trap comes from the same record and operation.
#pragma once

#include <cstddef>

#include "textio/text_file.h"

namespace trelvane {

struct ParallelDensifySettings {
    unsigned threads;        // 1: the plain loop
    std::size_t chunkBytes;  // about the densified bytes of one chunk
};

constexpr std::size_t DefaultDensifyChunkBytes = std::size_t{128} << 10;

// Whether the records of input may go the parallel way: more than one thread,
// an input that is a regular file of its own (not standard input, not the
// output file itself) and large enough for two chunks, and an output that is
// not written out line by line (a terminal).
bool mayDensifyInParallel(const TextFile& input, const TextFile& output,
                          const ParallelDensifySettings& settings);

// From the first record on, what the plain loop does: every record densified
// into output, the last one written once more; failures raised in its order.
void densifyRecordsInParallel(TextFile& input, TextFile& output,
                              const ParallelDensifySettings& settings);

}  // namespace trelvane
