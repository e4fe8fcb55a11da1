// What the burn takes from a finished run, per section: the surveyed and the
// DEM points as the run read them, and the numbers that the run's own steps
// work out from them.
//
// The points are those of the run's input files, recovered from the
// densified files: the densifier writes each input point as the first of
// its 20 steps, digit for digit, so every 20th densified point (and the
// last) is an input point. A section whose densified count does not fit that
// pattern keeps all its densified points, which lie on the same lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "burn/compact_profile.h"
#include "parallel/run_threads.h"
#include "pointfiles/point_record.h"
#include "reading/run_reading.h"
#include "run/run_files.h"

namespace trelvane::burn {

struct SectionInput {
    int32_t number = 0;
    std::string sourceId;                // from section_index.csv; the number without one
    std::vector<ProfilePoint> surveyed;  // input points, in file order
    std::vector<ProfilePoint> dem;       // input points, in file order
    double minLevel = 0;
    double wetWidth = 0;
    double demArea = 0;
    double surveyedArea = 0;
    bool hasOffset = false;  // false: wet width 0, the run stops at this section
    double computedOffset = 0;
    double usedOffset = 0;
    // The densified profiles for the self-check: the surveyed one whole, the
    // DEM one without its levels, which the check samples anew.
    CompactProfile surveyedDensified;
    CompactProfile demDensified;
};

struct RunSections {
    std::optional<RunFolder> folder;     // the configuration and the folder's paths
    std::optional<RunFiles> files;       // the folder's paths
    RunThreads threads;                  // the thread settings, read with the folder
    std::vector<SectionInput> sections;  // sections 1..n of the run's results, in order
};

// The input points among a section's densified points (see above).
std::vector<ProfilePoint> inputPoints(const ProfilePoint* densified, int32_t count);

// Reads the run folder in the working directory through the reading that
// the report shares, on the run's threads, with the ids of section_index.csv
// when the folder has one. GisError naming the file when the run has not been made there, did
// not finish, or cannot be read.
RunSections readRunSections();
// The same in two steps: the folder opened, with its configuration, paths
// and threads but no sections yet, then its sections read, the reading's
// buffers freed on the disposer when one is given.
RunSections openRunSections();
void readSections(RunSections& run, WorkerPool* disposer = nullptr);

}  // namespace trelvane::burn
