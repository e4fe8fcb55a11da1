#include "parallel/ordered_hand_over.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "parallel/worker_pool.h"

namespace trelvane {
namespace {

// Pieces made on workers in any order are taken in order, each with what
// its maker wrote, also when the taker asks for one before it is made.
TEST(OrderedHandOver, TakesPiecesInOrderWithWhatTheirMakersWrote) {
    constexpr std::size_t Pieces = 64;
    constexpr std::size_t PerPiece = 4;
    std::vector<std::size_t> items(Pieces * PerPiece, 0);
    OrderedHandOver handOver(items.size());
    std::vector<std::size_t> taken;
    {
        WorkerPool pool(4, "testing");
        // The last pieces are queued first, so that the taker waits on the
        // first ones.
        for (std::size_t k = Pieces; k-- > 0;) {
            pool.submit([&, k] {
                for (std::size_t i = k * PerPiece; i < (k + 1) * PerPiece; ++i) items[i] = i + 1;
                handOver.markReady(k * PerPiece, (k + 1) * PerPiece);
            });
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            ASSERT_TRUE(handOver.waitFor(i));
            taken.push_back(items[i]);
        }
        pool.waitForJobs();
    }
    for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(i + 1, taken[i]);
}

// A taker waiting for what is never made is let go when the makers give
// up; what was ready before stays ready.
TEST(OrderedHandOver, GivingUpLetsAWaitingTakerGo) {
    OrderedHandOver handOver(3);
    handOver.markReady(0, 1);
    handOver.markReady(2, 3);
    bool second = true;
    {
        WorkerPool taker(1, "testing");
        taker.submit([&] { second = handOver.waitFor(1); });
        handOver.giveUp();
        taker.waitForJobs();
    }
    EXPECT_FALSE(second);
    EXPECT_TRUE(handOver.waitFor(0));
    EXPECT_FALSE(handOver.waitFor(2));
    handOver.markAllReady();
    EXPECT_TRUE(handOver.waitFor(2));
}

}  // namespace
}  // namespace trelvane
