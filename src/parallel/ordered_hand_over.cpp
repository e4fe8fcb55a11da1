/*
 * Tracks the unbroken run of ready items from 0 in one counter, so that a waiter tests a single
 * number while makers finish in whatever order.
 */
#include "parallel/ordered_hand_over.h"

namespace trelvane {

OrderedHandOver::OrderedHandOver(std::size_t count) : ready_(count, false) {}

void OrderedHandOver::markReady(std::size_t first, std::size_t last) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = first; i < last && i < ready_.size(); ++i) ready_[i] = true;
    // With items 0 and 2 ready the count is 1; marking item 1 moves it to 3.
    std::size_t before = readyBefore_;
    while (readyBefore_ < ready_.size() && ready_[readyBefore_]) ++readyBefore_;
    if (readyBefore_ != before) advanced_.notify_all();
}

void OrderedHandOver::markAllReady() {
    markReady(0, ready_.size());
}

void OrderedHandOver::giveUp() {
    std::lock_guard<std::mutex> lock(mutex_);
    givenUp_ = true;
    advanced_.notify_all();
}

bool OrderedHandOver::waitFor(std::size_t item) {
    std::unique_lock<std::mutex> lock(mutex_);
    advanced_.wait(lock, [&] { return givenUp_ || readyBefore_ > item; });
    // An item that was already ready still gives true after giving up.
    return readyBefore_ > item;
}

}  // namespace trelvane
