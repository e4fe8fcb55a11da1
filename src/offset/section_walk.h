// Walking sections 1..n with a step per section, on the run's threads when
// the sections hold enough points to be worth it, with the results of the
// plain loop in order.
//
// The steps of one walk must be independent: step s reads what earlier walks
// wrote and writes only what belongs to section s, the same whenever it runs,
// so it may run more than once. Workers run with the floating-point traps
// masked and test the flags after each section; once all are done, the walk
// goes through the sections in order, and from the first one that raised a
// flag it runs every step again in order on the trapping path, so the error
// comes from the same section and the same kind of operation as in the loop.
//
// A step gets the number of the worker that runs it, 0 .. workerCount() - 1,
// for scratch memory of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace trelvane {

using SectionStep = std::function<void(int32_t section, unsigned worker)>;

// Workers that walkSections may use: runThreadCount(), at least 1.
unsigned sectionWorkerCount();

// step(s, w) for s = 1..n; on threads when there are several and `points`,
// the points that the walk goes over, make at least one piece of work
// (TRELVANE_CHUNK_BYTES's worth of densified records).
void walkSections(int32_t n, std::size_t points, const SectionStep& step);

// The same with the thread count given; 1 is the plain loop.
void walkSectionsWith(int32_t n, unsigned threads, const SectionStep& step);

}  // namespace trelvane
