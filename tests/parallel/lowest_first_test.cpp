#include "parallel/lowest_first.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "parallel/worker_pool.h"

namespace trelvane {
namespace {

// Each take gives the lowest index put and not yet taken; indices put and
// taken on workers side by side are each taken once.
TEST(LowestFirst, TakesTheLowestIndexPutAndEachOnce) {
    LowestFirst indices;
    std::vector<std::size_t> taken;
    for (std::size_t i : {5u, 2u, 9u}) indices.put(i);
    taken.push_back(indices.take());
    indices.put(1);
    for (int k = 0; k < 3; ++k) taken.push_back(indices.take());
    EXPECT_EQ((std::vector<std::size_t>{2, 1, 5, 9}), taken);

    constexpr std::size_t Count = 1000;
    std::vector<int> times(Count, 0);
    {
        WorkerPool pool(4, "testing");
        for (std::size_t i = Count; i-- > 0;) {
            indices.put(i);
            pool.submit([&] { ++times[indices.take()]; });
        }
        pool.waitForJobs();
    }
    EXPECT_EQ(std::vector<int>(Count, 1), times);
}

}  // namespace
}  // namespace trelvane
