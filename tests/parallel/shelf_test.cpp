// Things handed out again: what was given comes back, a shelf keeps no more
// than its bound, and an empty one gives a fresh thing.
#include "parallel/shelf.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace trelvane {
namespace {

TEST(Shelf, GivesBackWhatItWasGivenUpToItsBoundAndFreshThingsBeyond) {
    Shelf<std::unique_ptr<int>> shelf(2);
    EXPECT_EQ(shelf.take(), nullptr);
    std::vector<std::unique_ptr<int>> given;
    for (int i = 1; i <= 3; ++i) given.push_back(std::make_unique<int>(i));
    const int* first = given[0].get();
    const int* second = given[1].get();
    for (std::unique_ptr<int>& thing : given) {
        shelf.give(std::move(thing));
        EXPECT_EQ(thing, nullptr);
    }
    // The third was past the bound: the two kept come back, last given first.
    EXPECT_EQ(shelf.take().get(), second);
    EXPECT_EQ(shelf.take().get(), first);
    EXPECT_EQ(shelf.take(), nullptr);
}

TEST(Shelf, AResetLetsGoOfWhatItHeldAndSetsTheBound) {
    Shelf<std::vector<double>> shelf;
    shelf.give(std::vector<double>(8));
    EXPECT_TRUE(shelf.take().empty());  // a bound of 0 keeps nothing
    shelf.reset(1);
    shelf.give(std::vector<double>(8));
    shelf.reset(1);
    EXPECT_TRUE(shelf.take().empty());
    shelf.give(std::vector<double>(8));
    EXPECT_EQ(shelf.take().size(), 8u);
}

}  // namespace
}  // namespace trelvane
