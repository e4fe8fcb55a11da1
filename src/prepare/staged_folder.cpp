#include "prepare/staged_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "gis/gis_error.h"
#include "textio/same_file.h"

namespace trelvane::prepare {

namespace fs = std::filesystem;
using gis::GisError;

namespace {

fs::path parentOf(const fs::path& folder) {
    fs::path parent = folder.lexically_normal().parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// mkdtemp in `where`, named after the output folder so that a leftover of a
// killed run is recognisable.
fs::path makeStagingFolder(const fs::path& where) {
    std::string pattern = (where / ".trelvane-prepare-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw GisError(where.string() + ": cannot make a staging folder: " +
                       std::error_code(errno, std::generic_category()).message());
    }
    return pattern;
}

// The process's umask as the kernel reports it, without changing it, which
// setting it and back would do for every thread of the process, GDAL's
// included. Kernels before 4.7 do not report it: then it is read that way.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The moves and folders of a commit into an existing folder, in order, so
// that a failure part way can undo them.
class CommitSteps {
  public:
    bool makeFolder(const fs::path& folder, std::error_code& error) {
        if (!fs::create_directory(folder, error)) return !error;
        made_.push_back({fs::path(), folder});
        return true;
    }

    bool move(const fs::path& from, const fs::path& to, std::error_code& error) {
        fs::rename(from, to, error);
        if (error) return false;
        made_.push_back({from, to});
        return true;
    }

    // Last first: a moved file goes back, a made folder goes; false when one
    // of them cannot.
    bool undo() {
        bool whole = true;
        for (auto step = made_.rbegin(); step != made_.rend(); ++step) {
            std::error_code error;
            if (step->from.empty()) {
                fs::remove(step->to, error);
            } else {
                fs::rename(step->to, step->from, error);
            }
            whole = whole && !error;
        }
        made_.clear();
        return whole;
    }

  private:
    struct Step {
        fs::path from;  // empty: `to` is a folder that the commit made
        fs::path to;
    };
    std::vector<Step> made_;
};

}  // namespace

StagedFolder::StagedFolder(const fs::path& folder, std::vector<fs::path> inputs)
    : folder_(folder), inputs_(std::move(inputs)) {
    std::error_code error;
    fs::file_status status = fs::status(folder_, error);
    folderExisted_ = fs::exists(status);
    if (folderExisted_ && !fs::is_directory(status)) {
        throw GisError(folder_.string() + ": the output folder is a file, not a folder");
    }
    fs::path parent = parentOf(folder_);
    if (!folderExisted_ && !fs::is_directory(parent)) {
        throw GisError(folder_.string() + ": the output folder's parent " + parent.string() +
                       " does not exist");
    }
    staging_ = makeStagingFolder(folderExisted_ ? folder_ : parent);
    removedOnSignal_.emplace(staging_.string());
    // The staging folder becomes the output folder: it gets the permissions
    // that a folder made by mkdir would have, not mkdtemp's owner-only ones.
    if (!folderExisted_) ::chmod(staging_.c_str(), 0777 & ~currentUmask());
}

StagedFolder::~StagedFolder() {
    std::error_code ignored;
    if (!committed_ && !keepStaging_) fs::remove_all(staging_, ignored);
}

void StagedFolder::removeOnCommit(std::vector<std::string> paths) {
    removals_ = std::move(paths);
}

std::string StagedFolder::stagedPath(const std::string& name) {
    names_.push_back(name);
    return (staging_ / name).string();
}

void StagedFolder::checkTargets(const std::vector<std::string>& subfolders) const {
    if (!folderExisted_) return;
    for (const std::string& name : names_) {
        fs::path target = folder_ / name;
        std::error_code error;
        if (fs::is_directory(fs::symlink_status(target, error))) {
            throw GisError(target.string() + ": a folder stands where the result goes");
        }
        for (const fs::path& input : inputs_) {
            if (isSameFile(target.string(), input.string())) {
                throw GisError(target.string() + ": the result would replace the input " +
                               input.string());
            }
        }
    }
    for (const std::string& name : subfolders) {
        fs::path target = folder_ / name;
        std::error_code error;
        if (fs::exists(target, error) && !fs::is_directory(target, error)) {
            throw GisError(target.string() + ": a file stands where the run's output folder goes");
        }
    }
}

void StagedFolder::commit(const std::vector<std::string>& subfolders) {
    gis::SignalsHeld held;
    checkTargets(subfolders);
    if (folderExisted_) {
        commitIntoFolder(subfolders);
    } else {
        commitAsNewFolder(subfolders);
    }
}

void StagedFolder::commitAsNewFolder(const std::vector<std::string>& subfolders) {
    std::error_code error;
    for (const std::string& name : subfolders) {
        fs::create_directory(staging_ / name, error);
        if (error) throw GisError((folder_ / name).string() + ": " + error.message());
    }
    fs::rename(staging_, folder_, error);
    if (error) throw GisError(folder_.string() + ": cannot make the folder: " + error.message());
    committed_ = true;
}

void StagedFolder::commitIntoFolder(const std::vector<std::string>& subfolders) {
    const fs::path previous = staging_ / ".previous";
    CommitSteps steps;
    std::error_code error;
    auto fail = [&](const fs::path& where) {
        std::string message = where.string() + ": " + error.message();
        if (!steps.undo()) {
            keepStaging_ = true;
            removedOnSignal_.reset();
            message += "; the folder could not be put back as it was: the files it held are in " +
                       previous.string();
        }
        throw GisError(message);
    };
    if (!steps.makeFolder(previous, error)) fail(previous);
    for (const std::string& name : subfolders) {
        if (!steps.makeFolder(folder_ / name, error)) fail(folder_ / name);
    }
    for (const std::string& name : names_) {
        const fs::path target = folder_ / name;
        if (!fs::exists(fs::symlink_status(target, error))) continue;
        if (!steps.move(target, previous / name, error)) fail(target);
    }
    for (std::size_t i = 0; i < removals_.size(); ++i) {
        const fs::path target = folder_ / removals_[i];
        if (!fs::exists(fs::symlink_status(target, error))) continue;
        if (!steps.move(target, previous / ("removed-" + std::to_string(i)), error)) fail(target);
    }
    for (const std::string& name : names_) {
        if (!steps.move(staging_ / name, folder_ / name, error)) fail(folder_ / name);
    }
    committed_ = true;
    fs::remove_all(staging_, error);
}

}  // namespace trelvane::prepare
