// The thread counts and chunk sizes that the end-to-end tables run with: the
// plain sequential run, and parallel runs whose tiny chunks put chunk edges on
// every record.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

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

}  // namespace trelvane::testing
