#include "burn/temporary_outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "gis/gis_error.h"
#include "parallel/worker_pool.h"

namespace trelvane::burn {

namespace {

struct Move {
    std::string from;
    std::string to;
    std::string output;  // the final name that the move is for
};

bool moveFile(const Move& move) {
    return std::rename(move.from.c_str(), move.to.c_str()) == 0;
}

void undo(const std::vector<Move>& done) {
    for (auto move = done.rbegin(); move != done.rend(); ++move)
        moveFile({move->to, move->from, move->output});
}

// Removing a large file drops its pages from the system's cache, some
// milliseconds a file: the files go side by side.
void removeSideBySide(std::vector<std::unique_ptr<gis::TemporaryName>>& files, unsigned threads) {
    const auto workers = static_cast<unsigned>(std::min<std::size_t>(threads, files.size()));
    WorkerPool pool(workers > 1 ? workers : 0, "burn-remove");
    for (std::unique_ptr<gis::TemporaryName>& file : files) pool.submit([&file] { file.reset(); });
    pool.waitForJobs();
}

// Each file opened before its name goes: what is left of it is only the
// open file, whose blocks go with its last descriptor.
void removeHoldingOpen(std::vector<std::unique_ptr<gis::TemporaryName>>& files,
                       std::vector<int>& held) {
    for (std::unique_ptr<gis::TemporaryName>& file : files) {
        int fd = ::open(file->path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) held.push_back(fd);
        file.reset();
    }
}

}  // namespace

TemporaryOutputs::~TemporaryOutputs() {
    for (int fd : held_) ::close(fd);
}

std::string TemporaryOutputs::add(const std::string& finalPath) {
    gis::removeStaleTemporaries(finalPath);
    outputs_.push_back(
        {finalPath, std::make_unique<gis::TemporaryName>(gis::temporaryPathFor(finalPath))});
    return outputs_.back().temporary->path();
}

void TemporaryOutputs::alsoRemove(const std::string& path) {
    others_.push_back(std::make_unique<gis::TemporaryName>(path));
}

void TemporaryOutputs::commit(unsigned threads, Replaced replaced) {
    gis::SignalsHeld held;
    // The replaced files wait under names of their own, which go with the
    // outputs' temporaries when the owner does.
    std::vector<std::unique_ptr<gis::TemporaryName>> asides;
    std::vector<Move> moves;
    for (const Output& output : outputs_) {
        // A folder in an output's place is not moved: the move into place
        // then fails, and the folder stays where it was.
        std::error_code absent;
        auto status = std::filesystem::symlink_status(output.finalPath, absent);
        if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) continue;
        asides.push_back(
            std::make_unique<gis::TemporaryName>(gis::temporaryPathFor(output.finalPath, ".old")));
        moves.push_back({output.finalPath, asides.back()->path(), output.finalPath});
    }
    for (const Output& output : outputs_) {
        moves.push_back({output.temporary->path(), output.finalPath, output.finalPath});
    }
    std::vector<Move> done;
    for (const Move& move : moves) {
        if (!moveFile(move)) {
            int error = errno;
            undo(done);
            throw gis::GisError(move.output +
                                ": cannot put the written file in place: " + std::strerror(error));
        }
        done.push_back(move);
    }
    for (Output& output : outputs_) output.temporary->keep();
    if (replaced == Replaced::heldOpen)
        removeHoldingOpen(asides, held_);
    else
        removeSideBySide(asides, threads);
}

}  // namespace trelvane::burn
