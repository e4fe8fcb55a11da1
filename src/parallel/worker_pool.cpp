/*
 * Runs queued jobs on a fixed set of threads, or directly in the caller when there are none. Both
 * submit calls fill the queue, and runLocked empties it for the workers and for callers that help
 * through runQueuedJob. One mutex guards the queue and the count of running jobs; queued_ wakes
 * workers and finished_ wakes those who wait.
 */
#include "parallel/worker_pool.h"

#include <pthread.h>

#include <system_error>
#include <utility>

#include "parallel/run_traps.h"

namespace trelvane {

WorkerPool::WorkerPool(unsigned threads, const char* name) {
    try {
        threads_.reserve(threads);
        for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this, name] { work(name); });
    } catch (const std::system_error&) {
        stop();  // none rather than fewer: the callers' shares assume the count
    }
}

WorkerPool::~WorkerPool() {
    stop();
}

void WorkerPool::stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so that a worker about to sleep cannot miss the wake-up.
        stopping_ = true;
        queue_.clear();
    }
    queued_.notify_all();
    // The lock must be free by now, since each worker needs it to see stopping_ and return.
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    stopping_ = false;
}

void WorkerPool::submit(Job job) {
    if (threads_.empty()) {
        job();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    queued_.notify_one();
}

void WorkerPool::submitAll(std::vector<Job> jobs) {
    if (threads_.empty()) {
        for (Job& job : jobs) job();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        for (Job& job : jobs) queue_.push_back(std::move(job));
    }
    // Moving the jobs out has left the vector's size unchanged.
    if (jobs.size() == 1) {
        queued_.notify_one();
    } else {
        queued_.notify_all();
    }
}

// Takes the oldest job and runs it with the lock released.
void WorkerPool::runLocked(std::unique_lock<std::mutex>& lock) {
    Job job = std::move(queue_.front());
    queue_.pop_front();
    // Counted before the unlock, so that waitForJobs does not find an empty queue and nothing
    // running while this job is in hand.
    ++running_;
    lock.unlock();
    job();
    lock.lock();
    --running_;
    finished_.notify_all();
}

bool WorkerPool::runQueuedJob() {
    std::unique_lock lock(mutex_);
    if (queue_.empty()) return false;
    runLocked(lock);
    return true;
}

void WorkerPool::waitForJobs() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void WorkerPool::waitUntil(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    // The second condition ends the wait even when done() never comes true.
    finished_.wait(lock, [&] { return done() || (queue_.empty() && running_ == 0); });
}

void WorkerPool::work(const char* name) {
    maskTrapsOfThisThread();
    pthread_setname_np(pthread_self(), name);
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        runLocked(lock);
    }
}

}  // namespace trelvane
