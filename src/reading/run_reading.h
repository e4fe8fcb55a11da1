// Reading a run's folder back: the configuration "Trelvane.txt" and the two
// densified files that the run wrote under its output prefix (the GIS
// programs read the folder's "crs.wkt" themselves); and every section worked out again with the
// run's own steps (the DEM analysis, the alignment, the offset), for the programs that report on a
// run or build on its results.
//
//   RunFolder folder = openRunFolder();         // reads Trelvane.txt
//   SectionVisitor visitor;
//   visitor.start = [&](const SectionCounts& counts) { ... size the slots ... };
//   visitor.visit = [&](const SectionReading& s) { ... fill slot s.section ... };
//   visitSections(folder, visitor, VisitThreads::run);
//
// Sections are visited from the highest number down, as the thalweg file
// lists them: every section from the larger of the two files' section counts
// to 1, also one that neither file holds (it has no points). A file's section
// count is, as in the run, the section number of its first record.
//
// Every failure raises RunFolderError with the message that names the file:
//   cannot read the run configuration Trelvane.txt in the working directory: ...
//   cannot read out/DEM_interpolated.out (run trelvane in this folder first): ...
// where "..." is the run's own error text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "offset/section_result.h"
#include "parallel/run_threads.h"
#include "run/run_config.h"
#include "run/run_files.h"
#include "store/profile_store.h"

namespace trelvane {

class WorkerPool;

struct RunFolderError {
    std::string message;
};

struct RunFolder {
    RunConfig config;
    RunFiles files;      // the paths of every file of the folder
    RunThreads threads;  // what the reading shares out, as the run does
};

// Reads Trelvane.txt in the working directory and the thread settings. The
// reading below refuses a folder whose files are not those of a finished run
// (see run_completeness.h) before it ends or reads in another way: a reading
// that takes every line of the densified files counts them itself, so the
// files are not read an extra time for the check. Only its visits come
// before the refusal.
RunFolder openRunFolder();

struct SectionCounts {
    int32_t surveyed;  // the surveyed file's section count: the sections of the run's results
    int32_t dem;       // the DEM file's section count
    int32_t visited() const { return surveyed > dem ? surveyed : dem; }
};

// One section as the run sees it. The references hold only during the visit.
struct SectionReading {
    int32_t section;
    bool surveyedListed;  // 1 <= section <= counts.surveyed: a section of the run's results
    bool demListed;       // 1 <= section <= counts.dem: a section the DEM analysis covers
    // The densified points in file order, with the lowest level (minZ) and,
    // for the surveyed section, the thalweg: the first point with that level.
    // A section without points has pointCount 0, minZ 0 and thalweg (0, 0, 0).
    const SectionProfile& surveyed;
    const SectionProfile& dem;
    // minLevel, the DEM ends and bankLevel, wetWidth, demArea (demListed), and
    // nearFirst, nearLast, surveyedArea (surveyedListed); every value that no
    // step of the run writes for this section is 0. `offset` is not set: the
    // run divides it out only up to the first section with wet width 0 (see
    // offset/offsets.h for computedOffset and usedOffset).
    const SectionResult& result;
    // The wet mask: entry j of DEM segment j, for j = 1..dem.pointCount - 1.
    const WetStationTable& wetTable;
    // The thalweg of the section numbered one lower, as the thalweg file
    // measures its distance to it; (0, 0, 0) for section 1.
    Thalweg lowerThalweg;
};

struct SectionVisitor {
    // Called before the first visit with the two section counts, and again
    // when the reading starts over: every visit before it is void, and every
    // section is visited again. A visitor that fills one slot per section
    // ends with the same slots either way.
    std::function<void(const SectionCounts&)> start;
    std::function<void(const SectionReading&)> visit;
};

enum class VisitThreads {
    one,  // visits one after the other, strictly from the highest number down
    run,  // visits on the run's threads (TRELVANE_THREADS): visits of nearby
          // sections run at the same time, so a visit writes only what belongs
          // to its own section; the values are the same for any thread count
};

// The run's whole store of both files with every section's results, as the
// run holds them after the alignment: for a reader that needs all sections at
// once. It takes about 1.6 GB of address space, of which the pages that the
// files fill are used; it is never freed.
struct RunStore {
    ProfileSet& surveyedSet;
    ProfileSet& demSet;
    SectionResults& results;
    WetStationTables& wetTables;
};

RunStore readRunStore(const RunFolder& folder);

// Visits the sections of a store, one after the other, as visitSections
// visits them.
void visitRunStore(const RunStore& store, const SectionVisitor& visitor);

// Reads both densified files and visits every section. Files that a window
// cannot read as the run would (a section split over two places, sections out
// of order) are read into the run's full store, with the same values. With a
// disposer, the windows' buffers, some tens of megabytes whose pages take
// the system milliseconds to take back, are freed by a job on it once the
// visits are done.
void visitSections(const RunFolder& folder, const SectionVisitor& visitor, VisitThreads threads,
                   WorkerPool* disposer = nullptr);

}  // namespace trelvane
