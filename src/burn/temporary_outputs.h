// Outputs written under temporary names beside their final ones and renamed
// all together at the end, so that a failure leaves the folder as it was.
// The temporary files go when the owner does without a commit, and also
// when SIGINT or SIGTERM ends the program (see gis/removed_on_signal.h).
//
//   TemporaryOutputs outputs;
//   std::string tif = outputs.add("out/dem_burned.tif");  // out/dem_burned.tif.tmp-<pid>
//   ... write tif ...
//   outputs.commit();  // out/dem_burned.tif
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gis/removed_on_signal.h"

namespace trelvane::burn {

class TemporaryOutputs {
  public:
    TemporaryOutputs() = default;
    ~TemporaryOutputs();
    TemporaryOutputs(const TemporaryOutputs&) = delete;
    TemporaryOutputs& operator=(const TemporaryOutputs&) = delete;

    // The temporary name for an output.
    std::string add(const std::string& finalPath);
    // Another file that writing may leave beside them, removed with them.
    void alsoRemove(const std::string& path);
    // Renames every output to its final name, with the stopping signals held
    // back meanwhile. GisError naming the output when one cannot be renamed.
    void commit();

  private:
    std::vector<std::string> finals_;
    std::vector<std::string> temporaries_;
    std::vector<std::string> others_;
    std::vector<std::unique_ptr<gis::RemovedOnSignal>> guards_;
    bool committed_ = false;
};

}  // namespace trelvane::burn
