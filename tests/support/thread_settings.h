// The thread counts and chunk sizes that the end-to-end tables run with: the
// plain sequential run, and parallel runs whose tiny chunks put chunk edges on
// every record; and the one comparison of a folder's run under each setting
// with the sequential run.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace trelvane::testing {

struct ThreadSetting {
    const char* name;
    std::map<std::string, std::string> environment;
};

// Failure messages name the setting.
inline void PrintTo(const ThreadSetting& setting, std::ostream* os) {
    *os << setting.name;
}

inline const std::vector<ThreadSetting>& threadSettings() {
    static const std::vector<ThreadSetting> settings = {
        {"Sequential", {{"TRELVANE_THREADS", "1"}}},
        {"TwoThreadsChunksOfOneRecord",
         {{"TRELVANE_THREADS", "2"}, {"TRELVANE_CHUNK_BYTES", "200"}}},
        {"ThreeThreadsChunksOfTwoRecords",
         {{"TRELVANE_THREADS", "3"}, {"TRELVANE_CHUNK_BYTES", "2000"}}},
        {"EightThreadsChunksOfOneRecord",
         {{"TRELVANE_THREADS", "8"}, {"TRELVANE_CHUNK_BYTES", "200"}}},
    };
    return settings;
}

// One run of the built program in a fresh folder: its result, every file of
// the folder, and the steps that did work on threads, one a line, in the
// order they did it (TRELVANE_PATH_LOG).
struct FolderRun {
    ProgramResult program;
    std::map<std::string, std::string> files;
    std::string pathsOnThreads;
};

// A case of a table: the inputs it writes into the fresh folder, and how the
// program runs there; runFolderCase adds a setting's environment.
struct FolderCase {
    std::function<void(const TempFolder&)> writeInputs;
    RunOptions options;
};

FolderRun runFolderCase(const FolderCase& c, const ThreadSetting& setting);

// Runs the case with TRELVANE_THREADS=1, then under each setting, and expects
// each run to be the sequential one byte for byte: the exit status, the
// console, the report (its code address aside, which differs between the
// two paths) and every file. The sequential run does no work on threads, and
// each setting's run does what `pathsOnThreads` gives for it. Gives the
// sequential run.
FolderRun expectEverySettingGivesTheSequentialRun(
    const FolderCase& c, const std::vector<ThreadSetting>& settings,
    const std::function<std::string(const ThreadSetting&)>& pathsOnThreads);

}  // namespace trelvane::testing
