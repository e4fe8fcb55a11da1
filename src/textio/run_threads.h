// How many threads the densifier and the loading may use, and how large the
// pieces of work they share out are.
//
// The count is TRELVANE_THREADS when that holds a whole number from 1 up,
// else the number of CPUs the process may run on (its affinity mask, which
// taskset narrows). 1 is the plain sequential run. A value that is not such
// a number is taken as unset: the setting only chooses how fast the same
// bytes come, never what they are.
//
// TRELVANE_CHUNK_BYTES, read the same way, sets the size of one piece of
// work, so that tests can make chunk edges fall everywhere.
#pragma once

#include <cstddef>

namespace trelvane {

// The whole number that `text` holds, from 1 up to `limit`, or 0 when it is
// null, empty, not all digits, 0 or above `limit`.
//   parseCountSetting("4", 4096) gives 4; parseCountSetting("0", 4096),
//   parseCountSetting("4x", 4096) and parseCountSetting(nullptr, 4096) give 0.
std::size_t parseCountSetting(const char* text, std::size_t limit);

// The CPUs in the process's affinity mask, at least 1.
unsigned availableCpuCount();

// TRELVANE_THREADS, else availableCpuCount(); at most MaxRunThreads.
unsigned runThreadCount();

// TRELVANE_CHUNK_BYTES, else `defaultBytes`.
std::size_t runChunkBytes(std::size_t defaultBytes);

constexpr unsigned MaxRunThreads = 256;

}  // namespace trelvane
