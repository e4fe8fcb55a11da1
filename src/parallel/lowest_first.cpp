/*
 * A mutex-guarded binary heap whose std::greater ordering keeps the smallest index at the front.
 */
#include "parallel/lowest_first.h"

#include <algorithm>
#include <functional>

namespace trelvane {

void LowestFirst::put(std::size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    heap_.push_back(index);
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>{});
}

std::size_t LowestFirst::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    // pop_heap only moves the smallest index to the back, so pop_back must follow.
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>{});
    std::size_t lowest = heap_.back();
    heap_.pop_back();
    return lowest;
}

}  // namespace trelvane
