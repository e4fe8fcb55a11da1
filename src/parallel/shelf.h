// Things of one kind handed out again once their user is done with them,
// rather than made anew: buffers whose pages would be faulted in again, or
// scratch that costs its pages once. Any thread may take and give; a thing
// taken from an empty shelf is a fresh one, made by value-initialising the
// type (an empty buffer, a null pointer), and the shelf keeps no more than
// `most` of them.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace trelvane {

template <class Thing>
class Shelf {
  public:
    explicit Shelf(std::size_t most = 0) : most_(most) {}
    Shelf(const Shelf&) = delete;
    Shelf& operator=(const Shelf&) = delete;

    Thing take() {
        std::lock_guard lock(mutex_);
        if (things_.empty()) return Thing{};
        Thing thing = std::move(things_.back());
        things_.pop_back();
        return thing;
    }
    // The thing is left as a fresh one.
    void give(Thing&& thing) {
        std::lock_guard lock(mutex_);
        if (things_.size() < most_) things_.push_back(std::move(thing));
        thing = Thing{};
    }
    // Lets go of what the shelf holds and keeps up to `most` from here on.
    void reset(std::size_t most) {
        std::lock_guard lock(mutex_);
        std::vector<Thing>().swap(things_);
        most_ = most;
    }

  private:
    std::mutex mutex_;
    std::vector<Thing> things_;
    std::size_t most_;
};

}  // namespace trelvane
