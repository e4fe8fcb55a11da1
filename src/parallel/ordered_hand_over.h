// Items made out of order by some threads and taken in order by another:
// the makers mark each item ready once it is complete, and the taker waits
// until every item up to the one it wants is ready. The items themselves
// stay where the makers put them; what a maker wrote before marking an item
// ready is seen by the taker once its wait for that item returns.
//
// A maker that fails gives the hand-over up: the taker's waits then return
// false at once, so that it stops instead of waiting for what never comes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace trelvane {

class OrderedHandOver {
  public:
    explicit OrderedHandOver(std::size_t count);

    // Items first .. last - 1 are complete.
    void markReady(std::size_t first, std::size_t last);
    // Every item is complete, or none more will be.
    void markAllReady();
    void giveUp();

    // Waits until items 0 .. item are ready (true), or the hand-over is
    // given up (false).
    bool waitFor(std::size_t item);

  private:
    std::mutex mutex_;
    std::condition_variable advanced_;
    std::vector<bool> ready_;
    std::size_t readyBefore_ = 0;  // items 0 .. readyBefore_ - 1 are ready
    bool givenUp_ = false;
};

}  // namespace trelvane
