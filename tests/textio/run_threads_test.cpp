/*
 * Checks how thread and chunk settings are read from text and from environment variables. The
 * environment belongs to the whole process, so the second test unsets both variables once it has
 * used them.
 */
#include "textio/run_threads.h"

#include <gtest/gtest.h>

namespace trelvane {
namespace {

TEST(RunThreads, CountSettingsTakeOnlyWholeNumbersInRange) {
    struct Case {
        const char* text;
        std::size_t expected;
    };
    // 0 means no usable setting: "257" passes the limit of 256, signs and blanks are refused, and
    // the long digit run would overflow 64 bits.
    const Case cases[] = {
        {nullptr, 0}, {"", 0},    {"0", 0},   {"1", 1},   {"16", 16},
        {"256", 256}, {"257", 0}, {"-1", 0},  {"+2", 0},  {" 2", 0},
        {"2 ", 0},    {"4x", 0},  {"1e2", 0}, {"007", 7}, {"99999999999999999999999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        EXPECT_EQ(c.expected, parseCountSetting(c.text, 256));
    }
}

TEST(RunThreads, EnvironmentSetsTheThreadCountAndBadValuesFallBack) {
    ::setenv("TRELVANE_THREADS", "3", 1);
    EXPECT_EQ(3u, runThreadCount());
    ::setenv("TRELVANE_THREADS", "three", 1);
    // The fallback is the CPU count, capped at MaxRunThreads.
    EXPECT_EQ(availableCpuCount() < MaxRunThreads ? availableCpuCount() : MaxRunThreads,
              runThreadCount());
    ::unsetenv("TRELVANE_THREADS");
    EXPECT_GE(runThreadCount(), 1u);

    ::setenv("TRELVANE_CHUNK_BYTES", "64", 1);
    EXPECT_EQ(64u, runChunkBytes(1 << 20));
    ::unsetenv("TRELVANE_CHUNK_BYTES");
    EXPECT_EQ(std::size_t{1} << 20, runChunkBytes(1 << 20));
}

}  // namespace
}  // namespace trelvane
