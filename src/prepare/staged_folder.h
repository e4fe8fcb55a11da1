// Output files that appear all together or not at all.
//
// Every file is first written into a staging folder of its own beside the
// results; commit() moves them to their names in the output folder and makes
// the run's output folder there. A StagedFolder that is destroyed without a
// commit removes what it staged, so a failure leaves the output folder as it
// was. When the output folder does not exist yet, it is made by the commit
// (the folder itself, not its parents, which must exist). A SIGTERM or
// SIGINT removes the staging folder too, and waits while a commit moves the
// results, so that a stopped program leaves the folder as it was or complete.
//
//   StagedFolder staged("river", {"survey.gpkg", "dem.tif"});
//   writeTextFile(staged.stagedPath("Trelvane.txt"), text);
//   staged.commit({"out"});  // river/Trelvane.txt and river/out/ now exist
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gis/removed_on_signal.h"

namespace trelvane::prepare {

class StagedFolder {
  public:
    // GisError when the folder is not a folder, or its parent does not exist.
    // The inputs are files that no result may replace.
    StagedFolder(const std::filesystem::path& folder, std::vector<std::filesystem::path> inputs);
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Where to write the result of this name (a bare file name).
    std::string stagedPath(const std::string& name);

    // GisError, with nothing moved, when a result's name is taken by a folder
    // or by one of the inputs (links included), or a subfolder's name by a file.
    void commit(const std::vector<std::string>& subfolders);

  private:
    void checkTargets(const std::vector<std::string>& subfolders) const;

    std::filesystem::path folder_;
    std::filesystem::path staging_;
    std::optional<gis::RemovedOnSignal> removedOnSignal_;
    bool folderExisted_ = false;
    bool committed_ = false;
    std::vector<std::filesystem::path> inputs_;
    std::vector<std::string> names_;
};

}  // namespace trelvane::prepare
