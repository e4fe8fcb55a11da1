/*
 * Checks what is left on disk when a signal ends a program that guards paths or holds signals
 * back. Such a signal would end the test runner as well, so each scenario runs in a forked child;
 * the parent takes the ending signal from the wait status and then inspects the files. The
 * temporary folder is made before the fork and belongs to the parent, so it outlasts the child.
 */
#include "gis/removed_on_signal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/program_run.h"

namespace trelvane::gis {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
    std::ofstream(path) << "partial";
}

// Runs body in a child process and gives the signal that ended it (0: none).
int endingSignalOf(const std::function<void()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        // If body returns, _exit ends the child without unwinding the stack frames copied from the
        // parent, so the child neither goes on with the test nor destroys its copy of the
        // temporary folder.
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(RemovedOnSignal, AStoppingSignalRemovesTheGuardedPathsAndEndsTheProgram) {
    struct Case {
        const char* name;
        int signal;
    };
    for (const Case& c : {Case{"term", SIGTERM}, Case{"interrupt", SIGINT}}) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        fs::path staging = folder.path() / ".staging";
        fs::path single = folder.path() / "report.gpkg.tmp";
        fs::path unguarded = folder.path() / "kept.txt";
        int signal = endingSignalOf([&] {
            fs::create_directories(staging / "out");
            touch(staging / "surveyed.txt");
            touch(staging / "dem.txt");
            touch(single);
            touch(unguarded);
            // Both guards are in scope at the raise: one covers a folder with contents, the other
            // a single file.
            RemovedOnSignal guardFolder(staging.string());
            RemovedOnSignal guardFile(single.string());
            ::raise(c.signal);
        });
        EXPECT_EQ(c.signal, signal);
        EXPECT_FALSE(fs::exists(staging));
        EXPECT_FALSE(fs::exists(single));
        EXPECT_TRUE(fs::exists(unguarded));
    }
}

TEST(RemovedOnSignal, APathNoLongerGuardedStays) {
    testing::TempFolder folder;
    fs::path file = folder.path() / "results.txt";
    int signal = endingSignalOf([&] {
        // The inner block ends the guard before the raise, so only the process ends, not the file.
        touch(file);
        { RemovedOnSignal guard(file.string()); }
        ::raise(SIGTERM);
    });
    EXPECT_EQ(SIGTERM, signal);
    EXPECT_TRUE(fs::exists(file));
}

TEST(SignalsHeld, ASignalWaitsUntilTheHeldStepIsDone) {
    testing::TempFolder folder;
    fs::path staging = folder.path() / ".staging";
    fs::path done = folder.path() / "moved";
    int signal = endingSignalOf([&] {
        fs::create_directory(staging);
        RemovedOnSignal guard(staging.string());
        {
            // The nested hold ends before the raise, so the signal waits only if the outer hold is
            // still in force. It arrives when the outer block closes, before "after" can be
            // written.
            SignalsHeld held;
            { SignalsHeld nested; }
            ::raise(SIGTERM);
            // Still running: the step finishes as a whole.
            fs::rename(staging, done);
        }
        touch(folder.path() / "after");
    });
    EXPECT_EQ(SIGTERM, signal);
    EXPECT_TRUE(fs::exists(done));
    EXPECT_FALSE(fs::exists(folder.path() / "after"));
}

}  // namespace
}  // namespace trelvane::gis
