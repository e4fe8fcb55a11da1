#include "offset/section_walk.h"

#include <atomic>
#include <exception>
#include <new>
#include <optional>
#include <vector>

#include "parallel/run_traps.h"
#include "pointfiles/point_record.h"

namespace trelvane {

namespace {

constexpr std::size_t DefaultWorkBytes = std::size_t{512} << 10;

// What each section's step left behind on its worker, read after the jobs
// are done: no section is read while a worker may still write it.
struct SectionMarks {
    std::vector<char> raised;  // a floating-point flag
    std::vector<std::exception_ptr> thrown;

    explicit SectionMarks(int32_t n)
        : raised(static_cast<std::size_t>(n)), thrown(static_cast<std::size_t>(n)) {}

    bool marked(std::size_t i) const { return raised[i] != 0 || thrown[i] != nullptr; }
};

void walkInOrder(int32_t from, int32_t n, const SectionStep& step) {
    for (int32_t s = from; s <= n; ++s) step(s, 0);
}

// From the first marked section on, every step again in order. A step that
// threw without raising a flag throws what it threw; one that raised a flag
// runs again, since the plain loop may trap before the throw.
void redoInOrder(int32_t n, const SectionStep& step, const SectionMarks& marks) {
    int32_t s = 1;
    while (s <= n && !marks.marked(static_cast<std::size_t>(s - 1))) ++s;
    for (; s <= n; ++s) {
        const auto i = static_cast<std::size_t>(s - 1);
        if (marks.thrown[i] != nullptr && marks.raised[i] == 0) {
            std::rethrow_exception(marks.thrown[i]);
        }
        step(s, 0);
    }
}

// The sections that one worker takes, one at a time, until none is left.
void walkLane(std::atomic<int32_t>& next, int32_t n, unsigned worker, const SectionStep& step,
              SectionMarks& marks) {
    for (int32_t s = next.fetch_add(1); s <= n; s = next.fetch_add(1)) {
        const auto i = static_cast<std::size_t>(s - 1);
        takeRaisedTraps();
        try {
            step(s, worker);
        } catch (...) {
            marks.thrown[i] = std::current_exception();
        }
        marks.raised[i] = takeRaisedTraps() != 0;
    }
}

unsigned threadsWorthIt(std::size_t pointCount, const RunThreads& threads) {
    const std::size_t piece = threads.chunkBytesOr(DefaultWorkBytes) / TypicalPointRecordBytes;
    return pointCount >= piece ? threads.count : 1;
}

}  // namespace

SectionWalk::SectionWalk(int32_t n, unsigned threads)
    : n_(n), own_(std::in_place, threads >= 2 && n >= 2 ? threads : 0, "walking"), pool_(&*own_) {}

SectionWalk::SectionWalk(int32_t n, WorkerPool& pool, bool ownerHelps)
    : n_(n), ownerHelps_(ownerHelps), pool_(&pool) {}

SectionWalk::SectionWalk(int32_t n, std::size_t pointCount, const RunThreads& threads)
    : SectionWalk(n, threadsWorthIt(pointCount, threads)) {
    pathLog_ = &threads;
}

void SectionWalk::run(const SectionStep& step) {
    if (pool_->workers() == 0 || n_ < 2) {
        walkInOrder(1, n_, step);
        return;
    }
    std::optional<SectionMarks> marks;
    try {
        marks.emplace(n_);
    } catch (const std::bad_alloc&) {
        walkInOrder(1, n_, step);
        return;
    }
    std::atomic<int32_t> next{1};
    std::vector<WorkerPool::Job> lanes;
    for (unsigned w = 0; w < pool_->workers(); ++w) {
        lanes.push_back([&, w] { walkLane(next, n_, w, step, *marks); });
    }
    pool_->submitAll(std::move(lanes));
    if (ownerHelps_) {
        MaskedTraps masked;
        while (pool_->runQueuedJob()) {
        }
    }
    pool_->waitForJobs();
    if (pathLog_ != nullptr) notePathOnThreads(*pathLog_, "walk");
    redoInOrder(n_, step, *marks);
}

}  // namespace trelvane
