#include "gis/removed_on_signal.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace trelvane::gis {

namespace {

constexpr int StoppingSignals[] = {SIGTERM, SIGINT};
constexpr std::size_t MaxGuarded = 8;
constexpr std::size_t MaxPathBytes = 4096;

// Read by the handler, so plain bytes in static storage; a slot's path is
// complete before its flag is set and the flag cleared before it changes.
struct Slot {
    std::atomic<bool> used{false};
    char path[MaxPathBytes];
};
std::array<Slot, MaxGuarded> slots;

// Only async-signal-safe calls from here on: the entries of a folder are
// read with getdents64 rather than readdir, which may allocate.
struct LinuxDirent {
    ino64_t inode;
    off64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

bool isDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void removeEntriesOf(int folder) {
    alignas(LinuxDirent) char buffer[4096];
    for (;;) {
        long bytes = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
        if (bytes <= 0) return;
        for (long at = 0; at < bytes;) {
            const auto* entry = reinterpret_cast<const LinuxDirent*>(buffer + at);
            if (!isDotEntry(entry->name) && ::unlinkat(folder, entry->name, 0) != 0)
                ::unlinkat(folder, entry->name, AT_REMOVEDIR);
            at += entry->length;
        }
    }
}

void removePath(const char* path) {
    if (::unlink(path) == 0 || (errno != EISDIR && errno != EPERM)) return;
    int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    removeEntriesOf(folder);
    ::close(folder);
    ::rmdir(path);
}

void removeGuardedThenEnd(int signal) {
    int savedErrno = errno;
    for (Slot& slot : slots)
        if (slot.used.load()) removePath(slot.path);
    errno = savedErrno;
    // SA_RESETHAND has put the default action back: the signal, pending
    // until this handler returns, then ends the program.
    ::raise(signal);
}

void installHandlersOnce() {
    static const bool installed = [] {
        for (int signal : StoppingSignals) {
            struct sigaction previous {};
            ::sigaction(signal, nullptr, &previous);
            if (previous.sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = removeGuardedThenEnd;
            sigfillset(&action.sa_mask);
            // The flag is the sign bit, which the header spells as an unsigned literal.
            action.sa_flags = static_cast<int>(SA_RESETHAND);
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

sigset_t stoppingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : StoppingSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(const std::string& path) : slot_(-1) {
    if (path.size() >= MaxPathBytes) return;
    installHandlersOnce();
    SignalsHeld held;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].used.load()) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].used.store(true);
        slot_ = static_cast<int>(i);
        return;
    }
}

RemovedOnSignal::~RemovedOnSignal() {
    if (slot_ >= 0) slots[static_cast<std::size_t>(slot_)].used.store(false);
}

SignalsHeld::SignalsHeld() {
    sigset_t set = stoppingSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &before_);
}

SignalsHeld::~SignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace trelvane::gis
