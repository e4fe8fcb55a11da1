// Whole runs of the built program with the loading on several threads and
// tiny chunks, compared byte for byte with the run in order
// (TRELVANE_THREADS=1): every file, the console, the error report and the
// exit status. The densified files are changed during the first pause, as a
// user may change them, so that the loading meets what the densifier never
// writes: Ctrl-Z, lone CRs, records over two lines, bad fields, sections
// beyond the store, an overflowing value, a shrunk file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::RunOptions;
using testing::TempFolder;

struct RunCopy {
    ProgramResult result;
    std::map<std::string, std::string> files;
};

RunCopy runExample(const std::string& commandAtFirstPause,
                   const std::map<std::string, std::string>& environment) {
    TempFolder folder;
    for (const char* name : {"Trelvane.txt", "surveyed.txt", "dem.txt"}) {
        fs::copy_file(fs::path(TRELVANE_EXAMPLES_DIR) / "river" / name, folder.path() / name);
    }
    fs::create_directory(folder.path() / "out");
    RunOptions options;
    options.commandAtFirstPause = commandAtFirstPause;
    options.environment = environment;
    RunCopy run{runTrelvane(folder, options), {}};
    for (const std::string& name : folder.files()) run.files[name] = folder.read(name);
    return run;
}

// The report's first line ends with a code address, which may differ
// between two builds of the same path; its kind and module may not.
std::string withoutAddress(const std::string& standardError) {
    std::size_t at = standardError.find(" at ");
    std::size_t end = standardError.find(".\r\n", at);
    if (at == std::string::npos || end == std::string::npos) return standardError;
    return standardError.substr(0, at) + standardError.substr(end);
}

// printf commands that append to a densified file during the pause.
std::string append(const std::string& file, const std::string& bytes) {
    return "printf '" + bytes + "' >> out/" + file;
}

struct Case {
    const char* name;
    std::string commandAtFirstPause;
    int exitStatus;
};

const std::string Record = "  1  548503.252 6172294.120     0.000    21.000\\r\\n";

const Case Cases[] = {
    {"densified files as written", "", 0},
    {"a section that comes back after the last one",
     append("SURVEYED_interpolated.out", Record + Record +
                                             "  1  548400.000 6172295.000  120.000  "
                                             "  17.500\\r\\n"),
     0},
    {"a Ctrl-Z and records behind it",
     append("DEM_interpolated.out", Record + "\\032" + Record + "x y z\\r\\n"), 0},
    {"lone CRs and a record over two lines",
     append("SURVEYED_interpolated.out",
            "  1  548501.000\\r 6172294.000     1.000    20.000\\r\\n  1  548500.000 "
            "6172293.000\\r\\n     2.000    19.000\\r"),
     0},
    {"a field that is not a number",
     append("DEM_interpolated.out",
            Record + "  1  548503,252 6172294.120     0.000    21.000\\r\\n"),
     1},
    {"a section number beyond the store",
     append("SURVEYED_interpolated.out", Record + " 2001 1 2 3 4\\r\\n"), 1},
    {"a value that overflows", append("DEM_interpolated.out", Record + "  1 1e400 1 1 1\\r\\n"), 1},
    // Sections 3 and 1 of the DEM come back with levels whose sums overflow
    // in the DEM analysis: the report is that of section 1, the first one.
    {"an overflow in the DEM analysis",
     append("DEM_interpolated.out",
            "  3 1 1 0 1.7e308\\r\\n  3 2 2 1 1.6e308\\r\\n  3 3 3 2 1.7e308\\r\\n"
            "  1 1 1 0 1.7e308\\r\\n  1 2 2 1 1.6e308\\r\\n  1 3 3 2 1.7e308\\r\\n"),
     1},
    {"a densified file emptied", ": > out/DEM_interpolated.out", 0},
    {"a densified file rewritten in place, longer",
     "f=out/SURVEYED_interpolated.out && { cat $f; tail -n +2 $f; } > copy && cat copy > $f", 0},
};

const std::vector<std::map<std::string, std::string>> ThreadSettings = {
    {{"TRELVANE_THREADS", "2"}, {"TRELVANE_CHUNK_BYTES", "200"}},
    {{"TRELVANE_THREADS", "3"}, {"TRELVANE_CHUNK_BYTES", "97"}},
    {{"TRELVANE_THREADS", "8"}, {"TRELVANE_CHUNK_BYTES", "1024"}},
};

TEST(ParallelLoadingRun, EveryThreadSettingGivesTheRunInOrder) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        RunCopy inOrder = runExample(c.commandAtFirstPause, {{"TRELVANE_THREADS", "1"}});
        ASSERT_EQ(c.exitStatus, inOrder.result.exitStatus) << inOrder.result.standardError;
        for (const auto& environment : ThreadSettings) {
            SCOPED_TRACE(environment.at("TRELVANE_THREADS") + " threads, chunks of " +
                         environment.at("TRELVANE_CHUNK_BYTES"));
            RunCopy onThreads = runExample(c.commandAtFirstPause, environment);
            EXPECT_EQ(inOrder.result.exitStatus, onThreads.result.exitStatus);
            EXPECT_EQ(inOrder.result.standardOutput, onThreads.result.standardOutput);
            EXPECT_EQ(withoutAddress(inOrder.result.standardError),
                      withoutAddress(onThreads.result.standardError));
            EXPECT_EQ(inOrder.files, onThreads.files);
        }
    }
}

}  // namespace
}  // namespace trelvane
