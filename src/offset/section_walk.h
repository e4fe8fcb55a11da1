// Walking sections 1..n with a step per section, on the run's threads when
// the sections hold enough points to be worth it, with the results of the
// plain loop in order.
//
// The steps of one walk must be independent: step s reads what earlier walks
// wrote and writes only what belongs to section s, the same whenever it runs,
// so it may run more than once. Workers run with the floating-point traps
// masked and test the flags after each section, and catch what a step
// throws; once all are done, the walk goes through the sections in order, and
// from the first one that raised a flag or threw it runs every step again in
// order on the calling thread, on the trapping path. So the error comes from
// the same section and the same operation as in the loop, and a step that
// throws throws on the calling thread, where the run reports it.
//
// A step gets the number of the worker that runs it, 0 .. workers() - 1,
// for scratch memory of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "parallel/run_threads.h"
#include "parallel/worker_pool.h"

namespace trelvane {

using SectionStep = std::function<void(int32_t section, unsigned worker)>;

class SectionWalk {
  public:
    // A walk of sections 1..n whose steps go over `pointCount` points in
    // all: on threads.count workers when those points make at least one
    // piece of work (a chunk's worth of densified records), else the plain
    // loop. Each run on threads is noted in the path log.
    SectionWalk(int32_t n, std::size_t pointCount, const RunThreads& threads);
    // On `threads` workers; 1 is the plain loop.
    SectionWalk(int32_t n, unsigned threads);
    // On the workers of `pool`: for an owner that walks often and would not
    // start threads for each walk. The walk waits for every job of the pool,
    // also one queued before it, which runs first. With ownerHelps, the
    // calling thread runs queued jobs, its traps masked as a worker's are,
    // rather than wait for a worker to wake for them.
    SectionWalk(int32_t n, WorkerPool& pool, bool ownerHelps = false);

    // The workers that steps are handed, at least 1: fewer than asked when
    // the system gives no threads.
    unsigned workers() const { return pool_->workers() > 0 ? pool_->workers() : 1; }

    // step(s, w) for s = 1..n, as the plain loop gives it.
    void run(const SectionStep& step);

  private:
    int32_t n_;
    const RunThreads* pathLog_ = nullptr;
    bool ownerHelps_ = false;
    std::optional<WorkerPool> own_;
    WorkerPool* pool_;
};

}  // namespace trelvane
