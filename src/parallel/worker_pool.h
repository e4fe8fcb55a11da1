// The one pool of worker threads of the run's parallel work, and the one
// place where its threads start.
//
// A pool starts the threads it is asked for together, or none at all when
// the system refuses one of them. Jobs run in the order they are queued, each
// on whichever worker is free; a pool without workers runs each job at once
// in the caller, so that work written for the pool is the plain loop where no
// thread is to be had. The workers start with the run's floating-point traps
// masked (parallel/run_traps.h): the ordering of the work that uses the pool
// decides what is redone in order on the trapping path. A job must not throw.
//
// The destructor drops the jobs that no worker has started and joins the
// workers once their jobs are done.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace trelvane {

class WorkerPool {
  public:
    using Job = std::function<void()>;

    // `threads` workers, named `name` (at most 15 characters) for the
    // system's thread lists; none when threads is 0 or one cannot start.
    WorkerPool(unsigned threads, const char* name);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

    void submit(Job job);
    // The jobs queued in their order at once, waking the workers together:
    // for an owner that hands out work to every worker many times over.
    void submitAll(std::vector<Job> jobs);
    // Runs the oldest queued job in the caller, if there is one; gives
    // whether it ran one. For an owner that would rather work than wait.
    bool runQueuedJob();
    // Waits until every job submitted so far has run.
    void waitForJobs();
    // Waits until done() holds, or every job has run: done() is asked with
    // the pool's lock held, at once and after each job ends, so it reads
    // what the jobs that ended wrote; what running jobs write it must read
    // as atomics.
    void waitUntil(const std::function<bool()>& done);

  private:
    void work(const char* name);
    void runLocked(std::unique_lock<std::mutex>& lock);
    void stop();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable finished_;
    std::deque<Job> queue_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace trelvane
