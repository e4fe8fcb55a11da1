#include "burn/temporary_outputs.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "gis/gis_error.h"

namespace trelvane::burn {

namespace {

constexpr std::size_t MaxRemovals = 16;
constexpr std::size_t MaxPathBytes = 4096;

// What the signal handler removes: plain bytes, since it may only make
// async-signal-safe calls.
char removals[MaxRemovals][MaxPathBytes];
volatile std::sig_atomic_t removalCount = 0;

extern "C" void removeAndEnd(int signal) {
    for (std::sig_atomic_t i = 0; i < removalCount; ++i) {
        if (removals[i][0] != '\0') ::unlink(removals[i]);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void remember(const std::string& path) {
    if (removalCount >= static_cast<std::sig_atomic_t>(MaxRemovals) ||
        path.size() >= MaxPathBytes) {
        throw gis::GisError(path + ": too many or too long temporary names");
    }
    std::memcpy(removals[removalCount], path.c_str(), path.size() + 1);
    removalCount = removalCount + 1;
}

}  // namespace

TemporaryOutputs::TemporaryOutputs() {
    removalCount = 0;
    std::signal(SIGINT, removeAndEnd);
    std::signal(SIGTERM, removeAndEnd);
}

TemporaryOutputs::~TemporaryOutputs() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (!committed_) {
        for (std::sig_atomic_t i = 0; i < removalCount; ++i) ::unlink(removals[i]);
    }
    removalCount = 0;
}

std::string TemporaryOutputs::add(const std::string& finalPath) {
    std::string temporary = finalPath + ".tmp-" + std::to_string(::getpid());
    remember(temporary);
    finals_.push_back(finalPath);
    temporaries_.push_back(temporary);
    return temporary;
}

void TemporaryOutputs::alsoRemove(const std::string& path) {
    remember(path);
}

void TemporaryOutputs::commit() {
    for (std::size_t i = 0; i < finals_.size(); ++i) {
        if (std::rename(temporaries_[i].c_str(), finals_[i].c_str()) != 0) {
            throw gis::GisError(finals_[i] +
                                ": cannot put the written file in place: " + std::strerror(errno));
        }
    }
    committed_ = true;
}

}  // namespace trelvane::burn
