/*
 * Maps zero-filled memory straight from the kernel and, on the first call of createRunState,
 * builds the one state whose four large parts refer to separate mappings; later calls return that
 * same object.
 */
#include "run/run_state.h"

#include <sys/mman.h>

#include <new>

namespace trelvane {

void* allocateZeroFilled(std::size_t bytes) {
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // mmap reports failure with MAP_FAILED, not with a null pointer.
    if (memory == MAP_FAILED) throw std::bad_alloc();
    return memory;
}

void releaseZeroFilled(void* memory, std::size_t bytes) {
    ::munmap(memory, bytes);
}

RunState& createRunState() {
    static RunState state{RunConfig{},
                          {},
                          {},
                          {},
                          allocateZeroFilled<ProfileSet>(),
                          allocateZeroFilled<ProfileSet>(),
                          allocateZeroFilled<SectionResults>(),
                          allocateZeroFilled<WetStationTables>(),
                          readRunThreads()};
    return state;
}

}  // namespace trelvane
