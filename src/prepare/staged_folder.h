// Output files that replace what was there all together, or not at all.
//
// Every file is first written into a staging folder of its own beside the
// results; commit() moves them to their names in the output folder and makes
// the run's output folders there. A StagedFolder that is destroyed without a
// commit removes what it staged, so a failure before the commit leaves the
// output folder as it was.
//
// When the output folder does not exist yet, the commit makes it (the folder
// itself, not its parents, which must exist) by renaming the staging folder:
// one step, which happens whole or not at all. Into an existing folder the
// commit moves one file at a time: first the files that the results replace
// go aside into the staging folder, then the results go into place. When a
// move fails part way, the moves made so far are undone, last first, so the
// folder holds what it held before; only when a move back fails too (a
// folder changed under the commit, a failing disk) does the error say where
// the previous files were left. Other programs can see the folder between
// the moves: the commit is all or nothing for this program, not a single
// step for the file system.
//
// A SIGTERM or SIGINT removes the staging folder too, and waits while a
// commit moves the files, so that a stopped program leaves the folder as it
// was or complete.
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

    // Files of the folder (paths within it, "out/offset.csv") that the commit
    // removes: they go aside with the files that the results replace, and
    // come back as those do when the commit fails. Those that are not there
    // are passed over.
    void removeOnCommit(std::vector<std::string> paths);

    // GisError, with nothing moved, when a result's name is taken by a folder
    // or by one of the inputs (links included), or a subfolder's name by a
    // file; GisError, with the folder as it was, when a move fails.
    void commit(const std::vector<std::string>& subfolders);

  private:
    void checkTargets(const std::vector<std::string>& subfolders) const;
    void commitAsNewFolder(const std::vector<std::string>& subfolders);
    void commitIntoFolder(const std::vector<std::string>& subfolders);

    std::filesystem::path folder_;
    std::filesystem::path staging_;
    std::optional<gis::RemovedOnSignal> removedOnSignal_;
    bool folderExisted_ = false;
    bool committed_ = false;
    bool keepStaging_ = false;  // it holds previous files that could not be put back
    std::vector<std::filesystem::path> inputs_;
    std::vector<std::string> names_;
    std::vector<std::string> removals_;
};

}  // namespace trelvane::prepare
