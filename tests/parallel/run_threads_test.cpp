#include "parallel/run_threads.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace trelvane {
namespace {

TEST(RunThreads, CountSettingsTakeOnlyWholeNumbersInRange) {
    struct Case {
        const char* text;
        std::size_t expected;
    };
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

// The settings that a child process sees with its affinity narrowed to the
// first `cpus` CPUs that this process may use, and the environment given;
// as its exit status, the thread count times 16 plus whether a chunk size
// was set.
int settingsSeenOn(int cpus, const char* threads, const char* chunkBytes) {
    pid_t child = ::fork();
    if (child == 0) {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        ::sched_getaffinity(0, sizeof mine, &mine);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
            if (CPU_ISSET(cpu, &mine)) {
                CPU_SET(cpu, &narrowed);
                ++taken;
            }
        }
        if (::sched_setaffinity(0, sizeof narrowed, &narrowed) != 0) ::_exit(255);
        threads != nullptr ? ::setenv("TRELVANE_THREADS", threads, 1)
                           : ::unsetenv("TRELVANE_THREADS");
        chunkBytes != nullptr ? ::setenv("TRELVANE_CHUNK_BYTES", chunkBytes, 1)
                              : ::unsetenv("TRELVANE_CHUNK_BYTES");
        RunThreads seen = readRunThreads();
        ::_exit(static_cast<int>(seen.count * 16 + (seen.chunkBytes == 64 ? 1 : 0)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RunThreads, TheCountIsTheSettingElseTheCpusTheProcessMayUse) {
    const int cpus = static_cast<int>(availableCpuCount());
    struct Case {
        int cpus;
        const char* threads;
        const char* chunkBytes;
        int expected;
    } cases[] = {
        {1, nullptr, nullptr, 1 * 16},  {2, nullptr, "64", 2 * 16 + 1},
        {3, "three", nullptr, 3 * 16},  // not a count: as if unset
        {1, "5", "64", 5 * 16 + 1},     // the setting, whatever the CPUs
        {2, "0", "sixty-four", 2 * 16},
    };
    for (const Case& c : cases) {
        if (c.cpus > cpus) continue;  // a machine with fewer CPUs
        SCOPED_TRACE(std::to_string(c.cpus) +
                     " CPUs, TRELVANE_THREADS=" + (c.threads != nullptr ? c.threads : "(unset)"));
        EXPECT_EQ(c.expected, settingsSeenOn(c.cpus, c.threads, c.chunkBytes));
    }
}

}  // namespace
}  // namespace trelvane
