/*
 * Works out which store bytes the coming runs will fill, continuing or restarting a section as the
 * storing does, and asks the kernel to populate their pages.
 */
#include "store/page_prefetch.h"

#include <sys/mman.h>

#include <algorithm>

#include "textio/text_file.h"

namespace trelvane {

void touchPages(const TouchRange& range) {
    // madvise needs a page-aligned start; with 4096-byte pages, bytes 5000 to 9000 become 4096 to
    // 12288.
    auto first = reinterpret_cast<uintptr_t>(range.from) & ~(PageBytes - 1);
    auto last = (reinterpret_cast<uintptr_t>(range.to) + PageBytes - 1) & ~(PageBytes - 1);
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

StoreRangesAhead::StoreRangesAhead(ProfileSet& set, const LoadState& state)
    : set_(set),
      previousSection_(state.previousSection),
      runLength_(state.previousSection > 0
                     ? static_cast<std::size_t>(set.section(state.previousSection).pointCount)
                     : 0) {}

void StoreRangesAhead::addRun(const SectionRun& run) {
    // With 30 points of section 7 stored, 20 more records give points 30 to 50; a run of section 8
    // then starts at 0.
    std::size_t from = run.sectionNumber == previousSection_ ? runLength_ : 0;
    runLength_ = from + run.records;
    previousSection_ = run.sectionNumber;
    auto to = std::min(runLength_, static_cast<std::size_t>(MaxPointsPerSection));
    if (from >= to) return;
    SectionProfile& section = set_.section(run.sectionNumber);
    // A restarted section is touched from its own start, including whatever precedes its points.
    char* first = from == 0 ? reinterpret_cast<char*>(&section)
                            : reinterpret_cast<char*>(section.points + from);
    ranges_.push_back({first, reinterpret_cast<char*>(section.points + to)});
}

}  // namespace trelvane
