#include "burn/process_ending.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "burn/sanitized_build.h"

namespace trelvane::burn {

namespace {

// The helper's stack, in the address space it shares: it makes a few
// system calls and nothing more.
alignas(64) char helperStack[16 * 1024];

// The descriptors that the helper keeps, in increasing order: the read end
// of its pipe and the files it is handed. Set before it starts.
constexpr std::size_t MaxKept = 64;
int kept[MaxKept];
std::size_t keptCount = 0;

void keep(int fd) {
    if (fd < 0 || keptCount == MaxKept) return;
    std::size_t at = keptCount;
    while (at > 0 && kept[at - 1] > fd) --at;
    if (at > 0 && kept[at - 1] == fd) return;
    for (std::size_t i = keptCount; i > at; --i) kept[i] = kept[i - 1];
    kept[at] = fd;
    ++keptCount;
}

// Keeps the address space until every write end of the pipe is closed,
// which happens when the process that made it has ended. It holds no other
// file than those it was handed, so that a reader of the process's output
// sees its end then too. The sanitizers' bookkeeping belongs to the
// threads of the process, which are ending: the helper stays out of it.
__attribute__((no_sanitize("address", "thread", "undefined"))) int holdUntilEnded(void* wakeEnd) {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(wakeEnd));
    unsigned from = 0;
    for (std::size_t i = 0; i < keptCount; ++i) {
        const auto k = static_cast<unsigned>(kept[i]);
        if (k > from) syscall(SYS_close_range, from, k - 1, 0u);
        from = k + 1;
    }
    syscall(SYS_close_range, from, ~0u, 0u);
    // Every signal is blocked: the read ends at the end of the pipe.
    char byte;
    syscall(SYS_read, fd, &byte, 1);
    return 0;
}

}  // namespace

bool leavesMemoryToHelper() {
    return !ThreadSanitized;
}

void endLeavingMemoryBehind(int status, std::span<const int> held) {
    // The helper starts with every signal blocked: it runs no handler in
    // the memory it shares, and a signal to the process group does not end
    // it before its time.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    int wake[2];
    if (leavesMemoryToHelper() && pipe2(wake, O_CLOEXEC) == 0) {
        keptCount = 0;
        keep(wake[0]);
        for (int fd : held) keep(fd);
        clone(holdUntilEnded, helperStack + sizeof helperStack, CLONE_VM | SIGCHLD,
              reinterpret_cast<void*>(static_cast<std::intptr_t>(wake[0])));
    }
    std::_Exit(status);
}

}  // namespace trelvane::burn
