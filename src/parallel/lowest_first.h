// Indices put in by some threads and taken lowest first by others: for work
// whose pieces come out of order and are best done in order.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace trelvane {

class LowestFirst {
  public:
    void put(std::size_t index);
    // The lowest index put and not yet taken; one must be there.
    std::size_t take();

  private:
    std::mutex mutex_;
    std::vector<std::size_t> heap_;  // a min-heap
};

}  // namespace trelvane
