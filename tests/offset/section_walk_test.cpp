#include "offset/section_walk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "parallel/worker_pool.h"
#include "run/error_report.h"

namespace trelvane {
namespace {

volatile double largest = DBL_MAX;

// Overflows, and so raises the overflow flag or, with traps on, the trap.
// The result goes to a variable of the call's own: workers that overflow at
// the same time must not write one shared variable.
void overflow() {
    volatile double result = largest * 4.0;
    static_cast<void>(result);
}

TEST(SectionWalk, EverySectionOnceWithAWorkerOfItsOwn) {
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        constexpr int32_t n = 500;
        std::vector<int> runs(n, 0);
        std::vector<unsigned> workers(n, 0);
        SectionWalk walk(n, threads);
        EXPECT_EQ(threads, walk.workers());
        walk.run([&](int32_t s, unsigned worker) {
            ++runs[static_cast<std::size_t>(s - 1)];
            workers[static_cast<std::size_t>(s - 1)] = worker;
        });
        for (int32_t s = 1; s <= n; ++s) {
            ASSERT_EQ(1, runs[static_cast<std::size_t>(s - 1)]) << "section " << s;
            ASSERT_LT(workers[static_cast<std::size_t>(s - 1)], threads) << "section " << s;
        }
    }
}

// Traps are off in the test process, so the flags alone show what the walk
// does again: every section from the first flagged one, in order, on the
// calling thread.
TEST(SectionWalk, FromTheFirstFlaggedSectionAllAgainInOrder) {
    for (unsigned threads : {2u, 3u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const std::thread::id caller = std::this_thread::get_id();
        std::mutex mutex;
        std::vector<int32_t> againInOrder;
        SectionWalk(60, threads).run([&](int32_t s, unsigned) {
            if (s == 41 || s == 17) overflow();
            std::lock_guard lock(mutex);
            if (std::this_thread::get_id() == caller) againInOrder.push_back(s);
        });
        std::vector<int32_t> expected;
        for (int32_t s = 17; s <= 60; ++s) expected.push_back(s);
        EXPECT_EQ(expected, againInOrder);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

struct StepFailure {
    int32_t section;
};

std::vector<int32_t> sectionsFromTo(int32_t from, int32_t to) {
    std::vector<int32_t> sections;
    for (int32_t s = from; s <= to; ++s) sections.push_back(s);
    return sections;
}

// A step that throws on a worker throws on the calling thread, and it is the
// first such section in order, whichever worker met its failure first, what
// it threw carried over rather than thrown again. A flag raised before it
// makes the calling thread go through the steps again from there.
TEST(SectionWalk, WhatAStepThrowsComesToTheCallerInOrder) {
    struct Case {
        const char* name;
        int32_t overflowing;  // 0: none
        std::vector<int32_t> onThreadsFromCaller;
    } cases[] = {{"two throwing sections", 0, {}},
                 {"a flag before them", 5, sectionsFromTo(5, 11)}};
    for (const Case& c : cases) {
        for (unsigned threads : {1u, 2u, 8u}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
            const std::thread::id caller = std::this_thread::get_id();
            std::mutex mutex;
            std::vector<int32_t> fromCaller;
            int32_t thrown = 0;
            try {
                SectionWalk(60, threads).run([&](int32_t s, unsigned) {
                    if (s == c.overflowing) overflow();
                    if (s == 40 || s == 12) throw StepFailure{s};
                    std::lock_guard lock(mutex);
                    if (std::this_thread::get_id() == caller) fromCaller.push_back(s);
                });
            } catch (const StepFailure& failure) {
                thrown = failure.section;
            }
            EXPECT_EQ(12, thrown);
            EXPECT_EQ(threads == 1 ? sectionsFromTo(1, 11) : c.onThreadsFromCaller, fromCaller);
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// An owner that helps runs the walk's lane itself while the one worker is
// busy with a job queued before the walk, waits for that job too, and then
// goes through the steps again in order from the first flagged section.
TEST(SectionWalk, AnOwnerThatHelpsRunsTheQueuedLaneAndStillRedoesInOrder) {
    WorkerPool pool(1, "testing");
    std::atomic<bool> started{false};
    std::atomic<bool> earlierDone{false};
    pool.submit([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        earlierDone = true;
    });
    while (!started) std::this_thread::yield();
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int32_t> fromCaller;
    std::vector<unsigned> workers;
    SectionWalk(60, pool, true).run([&](int32_t s, unsigned worker) {
        if (s == 41 || s == 17) overflow();
        EXPECT_EQ(std::this_thread::get_id(), caller) << s;
        fromCaller.push_back(s);
        workers.push_back(worker);
    });
    EXPECT_TRUE(earlierDone);
    std::vector<int32_t> expected = sectionsFromTo(1, 60);
    for (int32_t s = 17; s <= 60; ++s) expected.push_back(s);
    EXPECT_EQ(expected, fromCaller);
    EXPECT_EQ(std::vector<unsigned>(expected.size(), 0u), workers);
    std::feclearexcept(FE_ALL_EXCEPT);
}

void walkWithTwoOverflows() {
    prepareErrorReports("trelvane");
    const std::thread::id caller = std::this_thread::get_id();
    SectionWalk(60, 4).run([&](int32_t s, unsigned) {
        if (s != 23 && s != 9) return;
        if (std::this_thread::get_id() == caller) std::fprintf(stderr, "trap at %d\n", s);
        overflow();
    });
}

// With traps on, the error comes from the first section in order that
// raises one, whichever a worker met first.
TEST(SectionWalkDeathTest, TheFirstTrappingSectionInOrderReports) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(walkWithTwoOverflows(), ::testing::ExitedWithCode(1),
                "^trap at 9\nException [A-Za-z]+ in module [^ ]+ at [0-9A-F]{16}\\.\r\n"
                "Floating point overflow\\.\r\n\r\n$");
}

}  // namespace
}  // namespace trelvane
