// The end of a process that holds a large heap. The system takes the
// memory back page by page, which on hundreds of megabytes takes tens of
// milliseconds, and whoever waits for the process waits for that too. A
// helper that shares the address space and outlives the process does it
// instead, after the process has ended.
#pragma once

#include <span>

namespace trelvane::burn {

// Ends the process at once with the given status: no destructors, nothing
// freed, buffers of C stdio not flushed. The helper holds none of the
// process's files but `held`, which it closes when it ends: files whose
// names are gone, say, so that the system frees them after the process
// too (burn/temporary_outputs.h).
[[noreturn]] void endLeavingMemoryBehind(int status, std::span<const int> held = {});

// Whether endLeavingMemoryBehind makes the helper. Not under
// ThreadSanitizer: its clone starts the new process from a frame on the
// caller's stack, which a process that shares the memory and outlives the
// caller cannot use.
bool leavesMemoryToHelper();

}  // namespace trelvane::burn
