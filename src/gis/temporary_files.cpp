/*
 * Names temporary files after the running process, clears them when their holder goes, and sweeps
 * up those of ended processes. The suffix that temporaryPathFor writes is the one temporaryOwner
 * parses back, so the two must change together. A TemporaryName covers the file and its companions
 * until keep() is called or it is destroyed.
 */
#include "gis/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace trelvane::gis {

namespace {

constexpr const char* Companions[] = {"", "-journal", "-wal", "-shm"};

// Signal 0 delivers nothing and only tests for existence. A refusal such as EPERM still means a
// live process, so only ESRCH counts as ended.
bool processRuns(long pid) {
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
    // With base "r.gpkg", "r.gpkg.tmp-12.gpkg-wal" gives 12, while "r.gpkg.tmp-12x" gives 0 and is
    // left alone.
    if (end == digits || (*end != '\0' && *end != '.' && *end != '-')) return 0;
    return pid;
}

}  // namespace

std::string temporaryPathFor(const std::string& path, const std::string& extension) {
    return path + ".tmp-" + std::to_string(::getpid()) + extension;
}

TemporaryName::TemporaryName(std::string path) : path_(std::move(path)) {
    for (const char* companion : Companions) {
        std::remove((path_ + companion).c_str());
        guards_.push_back(std::make_unique<RemovedOnSignal>(path_ + companion));
    }
}

TemporaryName::~TemporaryName() {
    if (!kept_) {
        for (const char* companion : Companions) std::remove((path_ + companion).c_str());
    }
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
    // The error_code overloads make an unreadable folder end the loop instead of throwing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        long owner = temporaryOwner(name, base);
        if (owner != 0 && owner != ::getpid() && !processRuns(owner)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace trelvane::gis
