// An interrupted report leaves no temporary file: SIGINT or SIGTERM while it
// writes removes what it was writing, and a report after one that was killed
// removes what that one left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report/generated_river.h"
#include "report/report_files.h"
#include "support/program_run.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Lists bare names, not paths, from this one level; the order is unspecified.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

// Looks for the marker anywhere in the name, so a journal such as report.gpkg.tmp-12.gpkg-journal
// counts too.
bool holdsTemporary(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (name.find(".tmp-") != std::string::npos) return true;
    return false;
}

struct Interruption {
    const char* stage;  // the progress line after which the signal comes
    int signal;
};

// The cases share one folder, and the checks for missing outputs rely on no report having finished
// in it. The GeoPackage itself is not checked, because it is written before the page and may be in
// place in the last case.
TEST(ReportInterruption, ASignalWhileWritingLeavesNoTemporaryFileAndNoOutput) {
    TempFolder folder;
    testing::writeGeneratedRiver(folder, 400, 40);
    ASSERT_EQ(0, runTrelvane(folder).exitStatus);
    const Interruption cases[] = {{"% writing out/report.gpkg", SIGTERM},
                                  {"7% writing out/report.gpkg", SIGINT},
                                  {"% writing out/report.html", SIGTERM}};
    for (const Interruption& c : cases) {
        SCOPED_TRACE(std::string(c.stage) + ", signal " + std::to_string(c.signal));
        testing::RunOptions options;
        options.arguments = {"--progress"};
        options.signalAtOutput = c.stage;
        options.signal = c.signal;
        testing::ProgramResult report =
            testing::runProgram(TRELVANE_REPORT_BINARY, folder.path(), options);
        // Follows the shell's convention: SIGTERM is 15, which gives 143, and SIGINT is 2, which
        // gives 130.
        EXPECT_EQ(128 + c.signal, report.exitStatus) << report.standardOutput;
        std::vector<std::string> names = filesIn(folder.path() / "out");
        EXPECT_FALSE(holdsTemporary(names)) << ::testing::PrintToString(names);
        EXPECT_FALSE(folder.exists("out/report.html"));
        EXPECT_FALSE(folder.exists("out/sections.csv"));
    }
}

// The id of a process that has ended.
pid_t endedProcess() {
    // The child leaves through _exit so that it runs no exit handlers and flushes no buffers
    // inherited from the test. Waiting for it matters, since an unreaped child still holds its
    // process id.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(ReportInterruption, ALaterReportRemovesTheTemporariesOfAKilledOne) {
    TempFolder folder;
    testing::copyExample(folder.path());
    ASSERT_EQ(0, runTrelvane(folder).exitStatus);
    std::string dead = std::to_string(endedProcess());
    // The test's own id belongs to a process that is sure to be running during the report.
    std::string alive = std::to_string(::getpid());
    const std::vector<std::string> left = {
        "out/report.gpkg.tmp-" + dead + ".gpkg", "out/report.gpkg.tmp-" + dead + ".gpkg-journal",
        "out/report.html.tmp-" + dead, "out/sections.csv.tmp-" + dead};
    // Three reasons to stay: the owner still runs, the suffix is no process id, or the name before
    // the suffix is none of the report's outputs.
    const std::vector<std::string> kept = {"out/report.html.tmp-" + alive,
                                           "out/report.html.tmp-notes", "out/other.tmp-" + dead};
    for (const std::string& name : left) folder.write(name, "left by a killed report");
    for (const std::string& name : kept) folder.write(name, "not a leftover");

    testing::ProgramResult report = testing::runReport(folder.path());

    ASSERT_EQ(0, report.exitStatus) << report.standardError;
    for (const std::string& name : left) EXPECT_FALSE(folder.exists(name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(folder.exists(name)) << name;
}

}  // namespace
}  // namespace trelvane
