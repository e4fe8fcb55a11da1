/*
 * Turns environment settings and the CPU affinity mask into the run's thread settings, and appends
 * step names to the path log. readRunThreads asks parseCountSetting first and falls back on
 * availableCpuCount when that gives 0.
 */
#include "parallel/run_threads.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace trelvane {

std::size_t parseCountSetting(const char* text, std::size_t limit) {
    if (text == nullptr || *text == '\0') return 0;
    std::size_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return 0;
        value = value * 10 + static_cast<std::size_t>(*c - '0');
        // Tested after each digit, so that value is never above limit when it is next multiplied:
        // with limit 256, "9999" ends at 999, before its last digit.
        if (value > limit) return 0;
    }
    return value;
}

unsigned availableCpuCount() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // The call also fails when the kernel's mask is larger than cpu_set_t; the count is then 1.
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) return 1;
    const int count = CPU_COUNT(&mask);
    return count > 0 ? static_cast<unsigned>(count) : 1u;
}

RunThreads readRunThreads() {
    RunThreads threads;
    const std::size_t count = parseCountSetting(std::getenv("TRELVANE_THREADS"), MaxRunThreads);
    if (count != 0) {
        threads.count = static_cast<unsigned>(count);
    } else {
        const unsigned cpus = availableCpuCount();
        threads.count = cpus < MaxRunThreads ? cpus : MaxRunThreads;
    }
    threads.chunkBytes =
        parseCountSetting(std::getenv("TRELVANE_CHUNK_BYTES"), std::size_t{1} << 40);
    const char* pathLog = std::getenv("TRELVANE_PATH_LOG");
    if (pathLog != nullptr) threads.pathLog = pathLog;
    return threads;
}

void notePathOnThreads(const RunThreads& threads, const char* step) {
    if (threads.pathLog.empty()) return;
    int fd = ::open(threads.pathLog.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string line = std::string(step) + "\n";
    // The line goes out in one write on an O_APPEND descriptor, so it lands at the file's current
    // end.
    ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;
    ::close(fd);
}

}  // namespace trelvane
