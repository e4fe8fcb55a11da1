#include "burn/temporary_outputs.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gis/gis_error.h"

namespace trelvane::burn {

TemporaryOutputs::~TemporaryOutputs() {
    if (!committed_) {
        for (const std::string& path : temporaries_) std::remove(path.c_str());
    }
    for (const std::string& path : others_) std::remove(path.c_str());
}

std::string TemporaryOutputs::add(const std::string& finalPath) {
    std::string temporary = finalPath + ".tmp-" + std::to_string(::getpid());
    guards_.push_back(std::make_unique<gis::RemovedOnSignal>(temporary));
    finals_.push_back(finalPath);
    temporaries_.push_back(temporary);
    return temporary;
}

void TemporaryOutputs::alsoRemove(const std::string& path) {
    guards_.push_back(std::make_unique<gis::RemovedOnSignal>(path));
    others_.push_back(path);
}

void TemporaryOutputs::commit() {
    gis::SignalsHeld held;
    for (std::size_t i = 0; i < finals_.size(); ++i) {
        if (std::rename(temporaries_[i].c_str(), finals_[i].c_str()) != 0) {
            throw gis::GisError(finals_[i] +
                                ": cannot put the written file in place: " + std::strerror(errno));
        }
    }
    committed_ = true;
}

}  // namespace trelvane::burn
