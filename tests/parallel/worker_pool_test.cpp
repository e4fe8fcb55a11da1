/*
 * Checks where and when a WorkerPool runs its jobs, and what its owner can do while they are
 * pending. Jobs report through variables captured by reference, so each test waits for its jobs
 * before those variables go away. The tests with a busy worker hold it on a condition variable,
 * which makes the order of events certain without sleeping.
 */
#include "parallel/worker_pool.h"

#include <fenv.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "parallel/run_traps.h"

namespace trelvane {
namespace {

// What a job finds out about the thread it runs on. Each job writes only its own element, so the
// vector needs no lock.
struct JobSeen {
    bool onCaller = false;
    int trapsOn = 0;
    std::string threadName;
};

// Every job runs once: on a worker, named and with the traps masked, or at
// once in the caller, with its traps, when the pool has no worker.
TEST(WorkerPool, EveryJobRunsOnAWorkerWithTheTrapsMaskedOrInTheCaller) {
    // A new thread inherits the floating-point environment of its creator, so with the traps on
    // here, workers have them off only if the pool masks them.
    feenableexcept(RunTraps);
    for (auto [threads, together] :
         {std::pair{0u, false}, {1u, false}, {4u, false}, {0u, true}, {4u, true}}) {
        SCOPED_TRACE(std::to_string(threads) + " threads" +
                     (together ? ", submitted together" : ""));
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<JobSeen> seen(64);
        std::atomic<std::size_t> ran{0};
        {
            WorkerPool pool(threads, "testing");
            EXPECT_EQ(threads, pool.workers());
            std::vector<WorkerPool::Job> jobs;
            for (std::size_t i = 0; i < seen.size(); ++i) {
                WorkerPool::Job job = [&seen, &caller, &ran, i] {
                    // Linux thread names take at most 16 bytes, the closing zero included.
                    char name[16] = {};
                    pthread_getname_np(pthread_self(), name, sizeof name);
                    seen[i] = {std::this_thread::get_id() == caller, fegetexcept(), name};
                    ++ran;
                };
                if (together) {
                    jobs.push_back(std::move(job));
                    continue;
                }
                pool.submit(std::move(job));
                if (threads == 0) {
                    EXPECT_EQ(i + 1, ran.load());  // run before submit returned
                }
            }
            if (together) {
                pool.submitAll(std::move(jobs));
                if (threads == 0) {
                    EXPECT_EQ(seen.size(), ran.load());
                }
            }
            pool.waitForJobs();
        }
        for (std::size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(threads == 0, seen[i].onCaller);
            EXPECT_EQ(threads == 0 ? RunTraps : 0, seen[i].trapsOn & RunTraps);
            if (threads > 0) {
                EXPECT_EQ("testing", seen[i].threadName);
            }
        }
    }
    // Later tests in this process must not run with the traps on.
    fedisableexcept(FE_ALL_EXCEPT);
}

// While its one worker is busy, the owner runs the queued jobs itself, the
// oldest first.
TEST(WorkerPool, TheOwnerRunsQueuedJobsOldestFirst) {
    std::mutex mutex;
    std::condition_variable changed;
    bool workerBusy = false;
    bool release = false;
    std::vector<int> order;
    const std::thread::id caller = std::this_thread::get_id();
    // Declared after everything its jobs capture, so that it is destroyed first.
    WorkerPool pool(1, "testing");
    pool.submit([&] {
        std::unique_lock lock(mutex);
        workerBusy = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    {
        // Until the worker is known to be held, it could take one of the two jobs meant for the
        // owner.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return workerBusy; });
    }
    for (int job : {1, 2}) {
        pool.submit([&, job] {
            EXPECT_EQ(caller, std::this_thread::get_id());
            // No lock is needed, since the only worker is held and the owner alone gets here.
            order.push_back(job);
        });
    }
    EXPECT_TRUE(pool.runQueuedJob());
    EXPECT_TRUE(pool.runQueuedJob());
    // False means that nothing is queued, though the first job is still running.
    EXPECT_FALSE(pool.runQueuedJob());
    EXPECT_EQ((std::vector<int>{1, 2}), order);
    {
        std::lock_guard lock(mutex);
        // Without this the first job would never end, and neither would waitForJobs.
        release = true;
    }
    changed.notify_all();
    pool.waitForJobs();
}

// The owner waits for the one job that it needs, not for a job that runs
// on; with no job left, for nothing.
TEST(WorkerPool, TheOwnerWaitsUntilWhatItNeedsIsDone) {
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    std::atomic<bool> longDone{false};
    std::atomic<bool> shortDone{false};
    // Two workers, so that the short job can run while the long one holds the other.
    WorkerPool pool(2, "testing");
    pool.submit([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
        longDone = true;
    });
    pool.submit([&] { shortDone = true; });
    pool.waitUntil([&] { return shortDone.load(); });
    EXPECT_TRUE(shortDone.load());
    // Certain, not a matter of timing: the long job cannot pass its wait before release is set.
    EXPECT_FALSE(longDone.load());
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    // The condition never holds, so this returns only because no job is left, and by then the long
    // job has finished.
    pool.waitUntil([] { return false; });
    EXPECT_TRUE(longDone.load());
}

}  // namespace
}  // namespace trelvane
