/*
 * Runs a program as a child process in a given folder and returns its two outputs and its exit
 * status, with helpers for temporary folders and expected texts. runProgram makes the pipes and
 * forks: the child applies the options and execs, while the parent serves all three pipes from one
 * poll loop until both outputs end or the time is up. The parent must close its copies of the
 * child's pipe ends before that loop, since an output reads as ended only when no write end is
 * left open.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace trelvane::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "trelvane-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the name of the folder made.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Read-only folders made by a test must not stop the cleanup.
    for (auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& relative, const std::string& bytes) const {
    fs::path target = path_ / relative;
    // Lets a test write "out/a.txt" without making "out" first.
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as empty; exists() tells a missing file from an empty one.
std::string TempFolder::read(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool TempFolder::exists(const std::string& relative) const {
    // Looks at a link itself and does not follow it, so a dangling link counts as existing.
    return fs::exists(fs::symlink_status(path_ / relative));
}

std::vector<std::string> TempFolder::files() const {
    std::vector<std::string> names;
    for (auto& entry : fs::recursive_directory_iterator(path_)) {
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), path_).string());
    }
    // Directory iteration has no fixed order; sorted names can be compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// There is no destructor: after the fork both processes hold all the ends, and each closes its own
// copies by hand.
struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    Pipe() {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        readEnd = fds[0];
        writeEnd = fds[1];
    }
};

// Runs in the forked child and never returns. The failures it checks end in _exit(127), which
// skips the exit handlers and stream buffers inherited from the test process.
[[noreturn]] void startChild(const std::string& program, const fs::path& folder,
                             const RunOptions& options, Pipe& in, Pipe& out, Pipe& err) {
    // A group of its own, so that a program that hangs goes with all it started.
    ::setpgid(0, 0);
    ::dup2(in.readEnd, 0);
    ::dup2(out.writeEnd, 1);
    ::dup2(err.writeEnd, 2);
    if (!options.standardOutputPath.empty()) {
        // Opened before the chdir, so a relative path starts from the test process's folder. The
        // output then bypasses the pipe, and result.standardOutput stays empty.
        int fd = ::open(options.standardOutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(127);
    }
    // Only the three standard descriptors go over, so that an open-file limit
    // counts the program's own files alone.
    ::close_range(3, ~0u, 0);
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    if (options.openFileLimit > 0) {
        rlimit limit{static_cast<rlim_t>(options.openFileLimit),
                     static_cast<rlim_t>(options.openFileLimit)};
        ::setrlimit(RLIMIT_NOFILE, &limit);
        // A sanitized build's leak check at exit needs files of its own,
        // which the limit refuses; it would add its complaint to the report.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        // Settings already present are kept and the new one goes last: "a=1" becomes
        // "a=1:detect_leaks=0".
        std::string settings = sanitizer != nullptr ? std::string(sanitizer) + ":" : "";
        ::setenv("ASAN_OPTIONS", (settings + "detect_leaks=0").c_str(), 1);
    }
    if (options.fileSizeLimit > 0) {
        rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                     static_cast<rlim_t>(options.fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Ignored across exec: a write past the limit then fails with EFBIG.
        ::signal(SIGXFSZ, SIG_IGN);
    }
    // Comes after the limits, so a test's own ASAN_OPTIONS replaces the value set above.
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execvp(program.c_str(), argv.data());
    ::_exit(127);
}

// Feeds standard input and collects both outputs; when a command waits for
// the first pause, standard input is held back until the prompt has shown.
// False when the time limit ends it.
bool exchange(const fs::path& folder, const RunOptions& options, pid_t child, int inFd, int outFd,
              int errFd, ProgramResult& result) {
    // With no text to wait for, the signal counts as already sent; promptSeen starts true in the
    // same way when there is no command.
    bool signalled = options.signalAtOutput.empty();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeLimitSeconds);
    bool promptSeen = options.commandAtFirstPause.empty();
    std::size_t fed = 0;
    bool inOpen = true;
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    int openOutputs = 2;
    while (openOutputs > 0) {
        // Closing the pipe gives the program its end of input. With nothing to feed and no command
        // to wait for, this happens on the first pass.
        if (inOpen && promptSeen && fed == options.standardInput.size()) {
            ::close(inFd);
            inOpen = false;
        }
        // poll skips a negative descriptor. Without this, a writable pipe that is being held back
        // would wake the loop again and again.
        fds[2].fd = inOpen && promptSeen ? inFd : -1;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // The caller closes only the output ends, so the input end has to be closed on this
            // way out too.
            if (inOpen) ::close(inFd);
            return false;
        }
        if (::poll(fds, 3, static_cast<int>(left.count())) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char bytes[65536];
            ssize_t n = ::read(fds[i].fd, bytes, sizeof bytes);
            // A hang-up also leads to a read, so bytes still in the pipe are collected before a
            // read of 0 marks the end.
            if (n <= 0) {
                fds[i].fd = -1;
                --openOutputs;
                continue;
            }
            (i == 0 ? result.standardOutput : result.standardError)
                .append(bytes, static_cast<std::size_t>(n));
        }
        // Searches all the output so far, so a text split over two reads is still found.
        if (!signalled && result.standardOutput.find(options.signalAtOutput) != std::string::npos) {
            ::kill(child, options.signal);
            signalled = true;
        }
        if (!promptSeen &&
            result.standardOutput.find("Press a key to continue...") != std::string::npos) {
            std::string command = "cd '" + folder.string() + "' && " + options.commandAtFirstPause;
            // std::system returns only when the command has finished, and input is released after
            // that, so the program gets its first key with the files already changed.
            if (std::system(command.c_str()) != 0)
                throw std::runtime_error("command failed: " + command);
            promptSeen = true;
        }
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            ssize_t n = ::write(inFd, options.standardInput.data() + fed,
                                options.standardInput.size() - fed);
            // With SIGPIPE ignored, writing to a program that has closed its input fails here
            // instead of killing the test. The rest counts as fed, so the next pass closes the
            // pipe while the outputs are still collected.
            if (n < 0)
                fed = options.standardInput.size();
            else
                fed += static_cast<std::size_t>(n);
        }
    }
    if (inOpen) ::close(inFd);
    return true;
}

}  // namespace

ProgramResult runProgram(const std::string& program, const fs::path& folder,
                         const RunOptions& options) {
    Pipe in, out, err;
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) startChild(program, folder, options, in, out, err);
    ::close(in.readEnd);
    ::close(out.writeEnd);
    ::close(err.writeEnd);
    ::signal(SIGPIPE, SIG_IGN);
    ProgramResult result;
    const bool inTime =
        exchange(folder, options, child, in.writeEnd, out.readEnd, err.readEnd, result);
    // A negative pid means the whole process group, which the child made under its own pid, so
    // processes it started are killed as well.
    if (!inTime) ::kill(-child, SIGKILL);
    ::close(out.readEnd);
    ::close(err.readEnd);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!inTime) {
        // No real exit gives -2, so a timeout stands apart from every other status.
        result.exitStatus = -2;
    } else {
        // Death by a signal is reported as a shell does: SIGKILL, 9, gives 137.
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result;
}

ProgramResult runTrelvane(const TempFolder& folder, const RunOptions& options) {
    return runProgram(TRELVANE_BINARY, folder.path(), options);
}

// The first element is the program and the rest are its arguments, so argv must not be empty.
ProgramResult runCommand(const std::vector<std::string>& argv, const fs::path& folder,
                         int timeLimitSeconds) {
    RunOptions options;
    options.arguments.assign(argv.begin() + 1, argv.end());
    options.timeLimitSeconds = timeLimitSeconds;
    return runProgram(argv.at(0), folder, options);
}

// The last line gets its CRLF too, and an empty list gives an empty text.
std::string crlfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

bool isReportLineOne(const std::string& line, const std::string& kind) {
    std::string head = "Exception " + kind + " in module trelvane at ";
    // The 17 characters after the head are 16 uppercase hex digits and a full stop. Checking the
    // length first keeps the indexing below in range.
    if (line.size() != head.size() + 17 || line.compare(0, head.size(), head) != 0) return false;
    for (std::size_t i = head.size(); i < head.size() + 16; ++i) {
        char c = line[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return line.back() == '.';
}

// The prefix is joined to the file names as it stands, so a folder needs its slash: "out/" gives
// "out/offset.csv".
std::string completeRunConsole(const std::string& surveyedPath, const std::string& demPath,
                               const std::string& outputPrefix) {
    return crlfLines({"Reading " + surveyedPath, "Reading " + demPath, "Press a key to continue...",
                      "Writing list of corrections in " + outputPrefix + "list_of_corrections.out",
                      "Writing Cross-section file with offset in " + outputPrefix + "offset.csv",
                      "Writing file with thalweg and distance in " + outputPrefix + "thalweg.out",
                      "", "End of program, press any key..."});
}

std::string runConfig(const std::string& inputPrefix, const std::string& outputPrefix,
                      const std::string& surveyed, const std::string& dem) {
    return crlfLines({inputPrefix, outputPrefix, surveyed, dem});
}

}  // namespace trelvane::testing
