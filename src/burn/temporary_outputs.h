// Outputs written under temporary names beside their final ones and put in
// place all together at the end, so that a failure leaves the folders as
// they were. The temporary files go when the owner does without a commit,
// and also when SIGINT or SIGTERM ends the program (gis/temporary_files.h).
//
// The commit first moves the files that the outputs replace aside, then the
// outputs into place. When a move fails part way, the moves made so far are
// undone, last first, so every output's name holds what it held before.
//
//   TemporaryOutputs outputs;
//   std::string tif = outputs.add("out/dem_burned.tif");  // out/dem_burned.tif.tmp-<pid>
//   ... write tif ...
//   outputs.commit();  // out/dem_burned.tif
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gis/temporary_files.h"

namespace trelvane::burn {

// What a commit does with the files that the outputs replace: removes
// them, which drops their cached pages then, some milliseconds for a large
// file; or holds each open as its name goes, so that the system frees it
// only when the last descriptor of it closes, which an owner that ends can
// leave to whatever outlives it (burn/process_ending.h).
enum class Replaced { removed, heldOpen };

class TemporaryOutputs {
  public:
    TemporaryOutputs() = default;
    ~TemporaryOutputs();
    TemporaryOutputs(const TemporaryOutputs&) = delete;
    TemporaryOutputs& operator=(const TemporaryOutputs&) = delete;

    // The temporary name for an output; what killed runs left beside it goes.
    std::string add(const std::string& finalPath);
    // Another file that writing may leave beside them, removed with them.
    void alsoRemove(const std::string& path);
    // Puts every output in place, with the stopping signals held back
    // meanwhile, then removes the files they replaced, on up to `threads`
    // threads. GisError naming the output when one cannot be moved, with
    // the outputs' names as they were.
    void commit(unsigned threads = 1, Replaced replaced = Replaced::removed);
    // After a commit with Replaced::heldOpen, the descriptors of the
    // replaced files, which go with the owner.
    std::span<const int> heldOpen() const { return held_; }

  private:
    struct Output {
        std::string finalPath;
        std::unique_ptr<gis::TemporaryName> temporary;
    };
    std::vector<Output> outputs_;
    std::vector<std::unique_ptr<gis::TemporaryName>> others_;
    std::vector<int> held_;
};

}  // namespace trelvane::burn
