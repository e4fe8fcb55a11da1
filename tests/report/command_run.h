// Runs a program for the report's tests: in a given folder, standard input
// from /dev/null, both outputs captured, killed when it takes too long.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace trelvane::testing {

struct CommandResult {
    int exitStatus = -1;  // 128 + signal when killed, -2 after the time limit
    std::string standardOutput;
    std::string standardError;
};

CommandResult runCommand(const std::vector<std::string>& argv,
                         const std::filesystem::path& workingFolder, int timeLimitSeconds = 60);

// The same, sending `signal` to the program once its standard output holds
// `mark`.
CommandResult runCommandSignalled(const std::vector<std::string>& argv,
                                  const std::filesystem::path& workingFolder,
                                  const std::string& mark, int signal, int timeLimitSeconds = 60);

// Runs trelvane-report in the folder.
CommandResult runReport(const std::filesystem::path& folder);

// The bundled example copied into the folder, with its output folder made,
// ready for a run of trelvane.
void copyExample(const std::filesystem::path& folder);

}  // namespace trelvane::testing
