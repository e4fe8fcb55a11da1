// How many threads the run's parallel steps may use, and how large the pieces
// of work they share out are: read from the environment once, when a program
// starts, and handed to every step that shares out work.
//
// The count is TRELVANE_THREADS when that holds a whole number from 1 up,
// else the number of CPUs the process may run on (its affinity mask, which
// taskset narrows). 1 is the plain sequential run. A value that is not such
// a number is taken as unset: the setting only chooses how fast the same
// bytes come, never what they are.
//
// TRELVANE_CHUNK_BYTES, read the same way, sets the size of one piece of
// work for every step, so that tests can make chunk edges fall everywhere.
//
// TRELVANE_PATH_LOG, when it names a file, makes each step that shares out
// work append a line to that file whenever it has done work on threads:
// "densify", "load" or "walk". It is how tests see which way a run went, as
// the bytes of its outputs are the same either way.
#pragma once

#include <cstddef>
#include <string>

namespace trelvane {

constexpr unsigned MaxRunThreads = 256;

struct RunThreads {
    unsigned count = 1;          // 1: the plain sequential run
    std::size_t chunkBytes = 0;  // 0: each step's own default
    std::string pathLog;         // empty: none

    std::size_t chunkBytesOr(std::size_t defaultBytes) const {
        return chunkBytes != 0 ? chunkBytes : defaultBytes;
    }
};

// TRELVANE_THREADS (else availableCpuCount(), at most MaxRunThreads),
// TRELVANE_CHUNK_BYTES and TRELVANE_PATH_LOG.
RunThreads readRunThreads();

// Appends `step` as a line to the path log, if there is one; a log that
// cannot be written is left as it is, since it changes nothing of the run.
void notePathOnThreads(const RunThreads& threads, const char* step);

// The whole number that `text` holds, from 1 up to `limit`, or 0 when it is
// null, empty, not all digits, 0 or above `limit`.
//   parseCountSetting("4", 4096) gives 4; parseCountSetting("0", 4096),
//   parseCountSetting("4x", 4096) and parseCountSetting(nullptr, 4096) give 0.
std::size_t parseCountSetting(const char* text, std::size_t limit);

// The CPUs in the process's affinity mask, at least 1.
unsigned availableCpuCount();

}  // namespace trelvane
