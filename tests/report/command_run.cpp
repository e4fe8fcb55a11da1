/*
 * Forks a program with its two outputs on pipes and reads both in one poll loop, so that neither
 * pipe can fill up and stall the program while the parent waits on the other. runCommandSignalled
 * does the work, and runCommand is the same call with no mark to wait for. A failed pipe or fork
 * throws, while a program that can't be started shows only as exit status 127.
 */
#include "report/command_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace trelvane::testing {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void startChild(const std::vector<std::string>& argv, const fs::path& folder,
                             int outFd, int errFd) {
    // A group of its own, so that a program that hangs goes with all it started.
    ::setpgid(0, 0);
    int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    // _exit rather than exit, since the forked copy must not run the test program's exit handlers
    // or flush its buffered output a second time.
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

}  // namespace

CommandResult runCommand(const std::vector<std::string>& argv, const fs::path& workingFolder,
                         int timeLimitSeconds) {
    return runCommandSignalled(argv, workingFolder, "", 0, timeLimitSeconds);
}

CommandResult runCommandSignalled(const std::vector<std::string>& argv,
                                  const fs::path& workingFolder, const std::string& mark,
                                  int signal, int timeLimitSeconds) {
    // An empty mark counts as already signalled, so the search below is skipped and no signal goes
    // out.
    bool signalled = mark.empty();
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(out[0]);
        ::close(err[0]);
        startChild(argv, workingFolder, out[1], err[1]);
    }
    ::close(out[1]);
    ::close(err[1]);
    CommandResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    bool timedOut = false;
    // Ends when both pipes are at end of file, not when the child exits. That is why the parent
    // closed its own write ends above: with one still open here, end of file would never come.
    for (int open = 2; open > 0;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char bytes[65536];
            ssize_t n = ::read(fds[i].fd, bytes, sizeof bytes);
            // End of file or a read error retires the stream; poll passes over a negative
            // descriptor.
            if (n <= 0) {
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? result.standardOutput : result.standardError)
                .append(bytes, static_cast<std::size_t>(n));
            // Searches all the output so far, so a mark split between two reads is still found.
            if (!signalled && result.standardOutput.find(mark) != std::string::npos) {
                ::kill(child, signal);
                signalled = true;
            }
        }
    }
    // The negative number addresses the whole process group that startChild set up.
    if (timedOut) ::kill(-child, SIGKILL);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (timedOut)
        result.exitStatus = -2;
    else
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

CommandResult runReport(const fs::path& folder) {
    return runCommand({TRELVANE_REPORT_BINARY}, folder);
}

void copyExample(const fs::path& folder) {
    fs::copy(fs::path(TRELVANE_EXAMPLES_DIR) / "river", folder, fs::copy_options::recursive);
    fs::create_directories(folder / "out");
}

}  // namespace trelvane::testing
