#include "burn/process_ending.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace trelvane::burn {
namespace {

// Waits for a child of this process (any child: -1) as waitpid does, for
// at most half a minute; then ends this process and its group, so that no
// helper that never ends stays behind holding the test's pipe.
pid_t waitOrEndGroup(pid_t child, int& status) {
    for (int waited = 0; waited < 15000; ++waited) {
        pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended != 0) return ended;
        ::usleep(2000);
    }
    ::kill(0, SIGKILL);
    ::_exit(13);
}

// What a process ended through endLeavingMemoryBehind leaves: as the exit
// status of a reaper that outlives it and takes in its orphans, 0 when the
// process ended with its own status and its helper ended after it, which a
// helper that waited on the wrong end of its pipe, or kept its write end
// among the descriptors it was handed, would never do.
pid_t reaperOfEndedProcess(int writeEnd, int readEnd) {
    pid_t reaper = ::fork();
    if (reaper != 0) return reaper;
    ::setpgid(0, 0);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    int handed[2];
    if (::pipe(handed) != 0) ::_exit(14);
    pid_t ended = ::fork();
    if (ended == 0) {
        ::close(readEnd);
        ::close(handed[0]);
        // Memory of its own that the helper gives back.
        const std::size_t bytes = std::size_t{32} << 20;
        void* heap =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (heap != MAP_FAILED) std::memset(heap, 1, bytes);
        const char said[] = "written before the end";
        if (::write(writeEnd, said, sizeof said - 1) != sizeof said - 1) ::_exit(9);
        // A descriptor below the helper's pipe and one above it.
        const int held[] = {handed[1], ::fcntl(handed[1], F_DUPFD, 100)};
        endLeavingMemoryBehind(3, held);
    }
    ::close(writeEnd);
    ::close(handed[1]);
    int status = 0;
    if (waitOrEndGroup(ended, status) != ended || !WIFEXITED(status) || WEXITSTATUS(status) != 3) {
        ::_exit(10);
    }
    if (leavesMemoryToHelper()) {
        pid_t helper = waitOrEndGroup(-1, status);
        if (helper <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ::_exit(11);
    }
    ::_exit(::waitpid(-1, &status, WNOHANG) == -1 ? 0 : 12);
}

TEST(ProcessEnding, EndsWithItsStatusAndItsOutputAndLeavesNoHelperBehind) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t reaper = reaperOfEndedProcess(out[1], out[0]);
    ::close(out[1]);
    std::string read;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        read.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(reaper, &status, 0), reaper);
    ASSERT_TRUE(WIFEXITED(status)) << "the reaper ended by signal " << WTERMSIG(status);
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ("written before the end", read);
}

}  // namespace
}  // namespace trelvane::burn
