#include "offset/section_walk.h"

#include <atomic>
#include <cfenv>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "textio/run_error.h"
#include "textio/run_threads.h"

namespace trelvane {

namespace {

// A densified record is about 48 bytes; a piece of work is a chunk's worth.
constexpr std::size_t DensifiedRecordBytes = 48;
constexpr std::size_t DefaultWorkBytes = std::size_t{512} << 10;

void walkInOrder(int32_t from, int32_t n, const SectionStep& step) {
    for (int32_t s = from; s <= n; ++s) step(s, 0);
}

}  // namespace

unsigned sectionWorkerCount() {
    unsigned threads = runThreadCount();
    return threads > 0 ? threads : 1;
}

void walkSections(int32_t n, std::size_t points, const SectionStep& step) {
    const std::size_t piece = runChunkBytes(DefaultWorkBytes) / DensifiedRecordBytes;
    walkSectionsWith(n, points >= piece ? sectionWorkerCount() : 1, step);
}

void walkSectionsWith(int32_t n, unsigned threads, const SectionStep& step) {
    if (threads < 2 || n < 2) {
        walkInOrder(1, n, step);
        return;
    }
    std::unique_ptr<std::atomic<bool>[]> raised;
    try {
        raised = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        walkInOrder(1, n, step);
        return;
    }
    std::atomic<int32_t> next{1};
    auto work = [&](unsigned worker) {
        fedisableexcept(RunTraps);
        for (int32_t s = next.fetch_add(1); s <= n; s = next.fetch_add(1)) {
            feclearexcept(RunTraps);
            step(s, worker);
            raised[static_cast<std::size_t>(s - 1)] = fetestexcept(RunTraps) != 0;
        }
    };
    std::vector<std::thread> workers;
    try {
        workers.reserve(threads);
        for (unsigned w = 0; w < threads; ++w) workers.emplace_back(work, w);
    } catch (const std::exception&) {
        // Threads the system refuses: the ones started do all the sections.
    }
    for (std::thread& worker : workers) worker.join();
    // With no worker started, every section is still to do, in order.
    int32_t from = workers.empty() ? 1 : n + 1;
    for (int32_t s = 1; s < from; ++s) {
        if (raised[static_cast<std::size_t>(s - 1)]) from = s;
    }
    walkInOrder(from, n, step);
}

}  // namespace trelvane
