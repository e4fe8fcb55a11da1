// Whole runs of the built program with the loading on several threads and
// tiny chunks, compared byte for byte with the run in order
// (TRELVANE_THREADS=1): every file, the console, the error report and the
// exit status. The densified files are changed during the first pause, as a
// user may change them, so that the loading meets what the densifier never
// writes: Ctrl-Z, lone CRs, records over two lines, bad fields, sections
// beyond the store, an overflowing value, a shrunk file. Each run on threads
// is also seen to have done its work there.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/thread_settings.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

testing::FolderCase exampleCase(const std::string& commandAtFirstPause) {
    testing::FolderCase c;
    c.writeInputs = [](const TempFolder& folder) {
        for (const char* name : {"Trelvane.txt", "surveyed.txt", "dem.txt"}) {
            fs::copy_file(fs::path(TRELVANE_EXAMPLES_DIR) / "river" / name, folder.path() / name);
        }
        fs::create_directory(folder.path() / "out");
    };
    c.options.commandAtFirstPause = commandAtFirstPause;
    return c;
}

// printf commands that append to a densified file during the pause.
std::string append(const std::string& file, const std::string& bytes) {
    return "printf '" + bytes + "' >> out/" + file;
}

const char* const AllSteps = "densify\ndensify\nload\nload\nwalk\nwalk\nwalk\n";
const char* const BothLoaded = "densify\ndensify\nload\nload\n";

struct Case {
    const char* name;
    std::string commandAtFirstPause;
    int exitStatus;
    // The steps that work on threads before the run ends.
    const char* pathsOnThreads = AllSteps;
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
     1, BothLoaded},
    {"a section number beyond the store",
     append("SURVEYED_interpolated.out", Record + " 2001 1 2 3 4\\r\\n"), 1,
     "densify\ndensify\nload\n"},
    {"a value that overflows", append("DEM_interpolated.out", Record + "  1 1e400 1 1 1\\r\\n"), 1,
     BothLoaded},
    // Sections 3 and 1 of the DEM come back with levels whose sums overflow
    // in the DEM analysis: the report is that of section 1, the first one.
    {"an overflow in the DEM analysis",
     append("DEM_interpolated.out",
            "  3 1 1 0 1.7e308\\r\\n  3 2 2 1 1.6e308\\r\\n  3 3 3 2 1.7e308\\r\\n"
            "  1 1 1 0 1.7e308\\r\\n  1 2 2 1 1.6e308\\r\\n  1 3 3 2 1.7e308\\r\\n"),
     1, "densify\ndensify\nload\nload\nwalk\n"},
    {"a densified file emptied", ": > out/DEM_interpolated.out", 0},
    {"a densified file rewritten in place, longer",
     "f=out/SURVEYED_interpolated.out && { cat $f; tail -n +2 $f; } > copy && cat copy > $f", 0},
};

const std::vector<testing::ThreadSetting> ThreadSettings = {
    {"TwoThreadsChunksOf200", {{"TRELVANE_THREADS", "2"}, {"TRELVANE_CHUNK_BYTES", "200"}}},
    {"ThreeThreadsChunksOf97", {{"TRELVANE_THREADS", "3"}, {"TRELVANE_CHUNK_BYTES", "97"}}},
    {"EightThreadsChunksOf1024", {{"TRELVANE_THREADS", "8"}, {"TRELVANE_CHUNK_BYTES", "1024"}}},
};

TEST(ParallelLoadingRun, EveryThreadSettingGivesTheRunInOrder) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        testing::FolderRun inOrder = expectEverySettingGivesTheSequentialRun(
            exampleCase(c.commandAtFirstPause), ThreadSettings,
            [&](const testing::ThreadSetting&) { return std::string(c.pathsOnThreads); });
        EXPECT_EQ(c.exitStatus, inOrder.program.exitStatus) << inOrder.program.standardError;
    }
}

}  // namespace
}  // namespace trelvane
