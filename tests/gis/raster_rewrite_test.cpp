#include "gis/raster_rewrite.h"

#include <gtest/gtest.h>

namespace trelvane::gis {

namespace {

struct Blocks {
    const char* name;
    int side;
    int cellBytes;
    unsigned workers;
    std::size_t ahead;         // blocks the workers may hold beyond the next
    const char* threadsAsked;  // GDAL's compression threads
    const char* threadsGiven;
};

class RewriteMemory : public ::testing::TestWithParam<Blocks> {};

// Small blocks keep every thread that was asked for; large ones are held
// fewer at a time, so that memory does not grow with the block size times
// the threads; never fewer than one.
TEST_P(RewriteMemory, BoundsTheBlocksInHandByTheirSize) {
    const Blocks& b = GetParam();
    EXPECT_EQ(blocksAhead(b.workers, b.side, b.side, b.cellBytes), b.ahead);
    EXPECT_EQ(compressionThreads(b.threadsAsked, b.side, b.side, b.cellBytes), b.threadsGiven);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RewriteMemory,
    ::testing::Values(Blocks{"Float32Of256", 256, 4, 15, 30, "15", "15"},
                      Blocks{"Float64Of256", 256, 8, 15, 30, "15", "15"},
                      Blocks{"Float32Of1024", 1024, 4, 15, 2, "15", "3"},
                      Blocks{"Float32Of1024TwoThreads", 1024, 4, 1, 2, "2", "2"},
                      Blocks{"Float32Of4096", 4096, 4, 15, 1, "15", "1"},
                      Blocks{"Int16Of8192", 8192, 2, 15, 1, "15", "1"},
                      Blocks{"NoWorkers", 256, 4, 0, 1, "1", "1"}),
    [](const ::testing::TestParamInfo<Blocks>& testCase) { return testCase.param.name; });

TEST(RewriteMemory, AllCpusStaysSoWhenTheBlocksAreSmallAndBecomesACountWhenLarge) {
    EXPECT_EQ(compressionThreads("ALL_CPUS", 256, 256, 4), "ALL_CPUS");
    EXPECT_EQ(compressionThreads("ALL_CPUS", 4096, 4096, 4), "1");
}

}  // namespace

}  // namespace trelvane::gis
