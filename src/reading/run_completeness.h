// Whether the files of a run folder are those of a run that finished: an
// interrupted or failed run keeps what it wrote, and in a folder that held an
// earlier run the earlier results stay beside it. The programs that read a
// run folder refuse such a folder instead of reporting on it.
//
// The signs, each naming the file that shows it:
//   - a densified file that ends inside a record (not at a line end), or
//     holds another number of records than its input gives (a section of n
//     points gives 20 (n - 1) + 1 records);
//   - a densified file older than its input, or a result file (the
//     corrections list, offset.csv, thalweg.out) older than a densified file
//     or an input: older by more than a second, since a copy of a folder
//     stamps its files in the order of copying, within moments.
// A file that is not there shows nothing here: the reading says it is missing,
// and a run that stopped at a section with wet width 0 writes no offset.csv
// and no thalweg.out.
//
//   unfinishedRun(files, threads) gives, for a cut DEM file,
//   "out/DEM_interpolated.out ends inside a record: the run that wrote it did
//    not finish; run trelvane again"
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "parallel/run_threads.h"
#include "run/run_files.h"

namespace trelvane {

// The line counts of both densified files, as a reading that took every
// line of them, each with its line end, has counted them.
struct DensifiedLineCounts {
    int64_t surveyed;
    int64_t dem;
};

// What densifiedRecordCount gives for the input of each densified file, or
// the message of the run's error when it cannot read it: counted before the
// densified files are read, or beside that reading.
struct InputRecords {
    struct Count {
        std::optional<int64_t> records;
        std::optional<std::string> unreadable;
    };
    Count surveyed;
    Count dem;
};

InputRecords countInputRecords(const RunFiles& files, const RunThreads& threads);

// Why the folder's files are not those of a finished run; none when they
// are. The densified files are counted on the run's threads, unless their
// counts are given; so are their inputs.
std::optional<std::string> unfinishedRun(
    const RunFiles& files, const RunThreads& threads,
    const std::optional<DensifiedLineCounts>& counted = std::nullopt,
    const InputRecords* inputs = nullptr);

// The records that the densifier writes for the point file at path; none
// when the file is not there. RunError when the run's reader cannot read it
// to its end. A file of plain lines (textio/number_line.h) is counted in
// pieces on the run's threads, any other with the run's reader.
std::optional<int64_t> densifiedRecordCount(const std::string& path,
                                            const RunThreads& threads = RunThreads{});

}  // namespace trelvane
