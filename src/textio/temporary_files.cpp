/*
 * Names temporary files after the process that makes them and clears them away again. A
 * TemporaryName copies its path and the companion names into a slot of a fixed table; the signal
 * handler unlinks what the used slots hold, and the destructor removes the files unless keep() was
 * called. Because the process id is part of the name, removeStaleTemporaries can tell which files
 * beside a target were left by a process that no longer runs.
 */
#include "textio/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>

namespace trelvane {

namespace {

constexpr const char* Companions[] = {"", "-journal", "-wal", "-shm"};
constexpr int Slots = 8;
constexpr std::size_t SlotBytes = 4096;
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};

// The names held now, for the signal handler: written before the slot is
// marked used, and the handler only unlinks, which a signal handler may.
struct Slot {
    std::atomic<bool> used{false};
    char paths[std::size(Companions)][SlotBytes];
};
Slot slots[Slots];
std::mutex slotMutex;

// After the unlinking, the default action is restored and the signal raised again, so the process
// still ends by that signal.
void removeHeld(int signal) {
    for (Slot& slot : slots) {
        if (!slot.used.load()) continue;
        for (const char* path : slot.paths) ::unlink(path);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = removeHeld;
        sigemptyset(&action.sa_mask);
        // Blocks the other handled signals while one is being served, so the cleanup is not
        // interrupted by a second one.
        for (int s : Signals) sigaddset(&action.sa_mask, s);
        for (int s : Signals) {
            struct sigaction before {};
            // A signal that the program's starter ignores stays ignored.
            if (::sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
            ::sigaction(s, &action, nullptr);
        }
    });
}

int holdSlot(const std::string& path) {
    installHandlers();
    std::lock_guard lock(slotMutex);
    for (int i = 0; i < Slots; ++i) {
        Slot& slot = slots[i];
        if (slot.used.load()) continue;
        for (std::size_t k = 0; k < std::size(Companions); ++k) {
            std::string name = path + Companions[k];
            // With -1 for a long name or a full table, the destructor still removes the files, but
            // the signal handler does not know them.
            if (name.size() >= SlotBytes) return -1;
            std::memcpy(slot.paths[k], name.c_str(), name.size() + 1);
        }
        // Set last, so the handler never meets a half-written name.
        slot.used.store(true);
        return i;
    }
    return -1;
}

bool processRuns(long pid) {
    // Signal 0 only probes; an error other than ESRCH, such as EPERM, still means that the process
    // exists.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

// The process id of a temporary name of `base`: "base.tmp-<pid>" with any
// extension and companion after it; 0 when the name is no such one.
long temporaryOwner(const std::string& name, const std::string& base) {
    std::string prefix = base + ".tmp-";
    if (name.rfind(prefix, 0) != 0) return 0;
    const char* digits = name.c_str() + prefix.size();
    char* end = nullptr;
    long pid = std::strtol(digits, &end, 10);
    // For base "a", "a.tmp-12.db-wal" gives 12, while "a.tmp-12x" gives 0.
    if (end == digits || (*end != '\0' && *end != '.' && *end != '-')) return 0;
    return pid;
}

}  // namespace

std::string temporaryPathFor(const std::string& path, const std::string& extension) {
    return path + ".tmp-" + std::to_string(::getpid()) + extension;
}

TemporaryName::TemporaryName(std::string path) : path_(std::move(path)), slot_(holdSlot(path_)) {
    for (const char* companion : Companions) std::remove((path_ + companion).c_str());
}

TemporaryName::~TemporaryName() {
    if (!kept_) {
        for (const char* companion : Companions) std::remove((path_ + companion).c_str());
    }
    if (slot_ >= 0) slots[slot_].used.store(false);
}

void TemporaryName::keep() {
    kept_ = true;
}

void removeStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path target(path);
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string base = target.filename().string();
    std::error_code error;
    // An unreadable folder sets error and ends the loop without throwing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        long owner = temporaryOwner(name, base);
        if (owner != 0 && owner != ::getpid() && !processRuns(owner)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace trelvane
