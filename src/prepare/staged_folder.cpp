#include "prepare/staged_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>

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
    // The umask is read by setting it and back, which the one thread of
    // trelvane-prepare can afford.
    if (!folderExisted_) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(staging_.c_str(), 0777 & ~mask);
    }
}

StagedFolder::~StagedFolder() {
    std::error_code ignored;
    if (!committed_) fs::remove_all(staging_, ignored);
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
    std::error_code error;
    if (!folderExisted_) {
        for (const std::string& name : subfolders) fs::create_directory(staging_ / name, error);
        fs::rename(staging_, folder_, error);
        if (error)
            throw GisError(folder_.string() + ": cannot make the folder: " + error.message());
        committed_ = true;
        return;
    }
    for (const std::string& name : subfolders) {
        fs::create_directory(folder_ / name, error);
        if (error) throw GisError((folder_ / name).string() + ": " + error.message());
    }
    for (const std::string& name : names_) {
        fs::rename(staging_ / name, folder_ / name, error);
        if (error) throw GisError((folder_ / name).string() + ": " + error.message());
    }
    committed_ = true;
    fs::remove(staging_, error);
}

}  // namespace trelvane::prepare
