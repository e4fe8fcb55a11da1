#include "burn/process_ending.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "burn/sanitized_build.h"

namespace trelvane::burn {

namespace {

// The helper's stack, in the address space it shares: it makes a few
// system calls and nothing more.
alignas(64) char helperStack[16 * 1024];

// Keeps the address space until every write end of the pipe is closed,
// which happens when the process that made it has ended. It holds no other
// file, so that a reader of the process's output sees its end then too.
// The sanitizers' bookkeeping belongs to the threads of the process, which
// are ending: the helper stays out of it.
__attribute__((no_sanitize("address", "thread", "undefined"))) int holdUntilEnded(void* wakeEnd) {
    const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(wakeEnd));
    if (fd > 0) syscall(SYS_close_range, 0u, static_cast<unsigned>(fd - 1), 0u);
    syscall(SYS_close_range, static_cast<unsigned>(fd + 1), ~0u, 0u);
    // Every signal is blocked: the read ends at the end of the pipe.
    char byte;
    syscall(SYS_read, fd, &byte, 1);
    return 0;
}

}  // namespace

bool leavesMemoryToHelper() {
    return !ThreadSanitized;
}

void endLeavingMemoryBehind(int status) {
    // The helper starts with every signal blocked: it runs no handler in
    // the memory it shares, and a signal to the process group does not end
    // it before its time.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    int wake[2];
    if (leavesMemoryToHelper() && pipe2(wake, O_CLOEXEC) == 0) {
        clone(holdUntilEnded, helperStack + sizeof helperStack, CLONE_VM | SIGCHLD,
              reinterpret_cast<void*>(static_cast<std::intptr_t>(wake[0])));
    }
    std::_Exit(status);
}

}  // namespace trelvane::burn
