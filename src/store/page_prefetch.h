// Faulting in the pages of the store that the records read ahead on threads
// will fill, while the calling thread stores the records before them: the
// sections and point ranges follow from the chunks' runs of section numbers.
// Faulting in changes no byte, so it may happen on any thread in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/chunk_records.h"
#include "store/load_state.h"
#include "store/profile_store.h"

namespace trelvane {

// Bytes [from, to) of the store.
struct TouchRange {
    char* from;
    char* to;
};

// Faults in the pages of the range, where the kernel can; else the filling
// faults them in itself.
void touchPages(const TouchRange& range);

// Works out which point ranges of the store the runs of records that follow
// the load state will fill, run after run, in file order.
class StoreRangesAhead {
  public:
    StoreRangesAhead(ProfileSet& set, const LoadState& state);

    void addRun(const SectionRun& run);
    // The ranges added since the last call.
    std::vector<TouchRange>& ranges() { return ranges_; }

  private:
    ProfileSet& set_;
    int32_t previousSection_;
    std::size_t runLength_;
    std::vector<TouchRange> ranges_;
};

}  // namespace trelvane
