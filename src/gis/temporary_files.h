// Files written under a temporary name beside their final path, and their
// removal when the program is interrupted or was killed before.
//
// A program writes "out/report.html" as "out/report.html.tmp-<pid>" (a
// GeoPackage as "out/report.gpkg.tmp-<pid>.gpkg", beside which SQLite may keep
// "-journal", "-wal" and "-shm" files) and renames it into place once it is
// complete. While a temporary name is held, SIGINT and SIGTERM remove the
// file before the program ends by the signal (gis/removed_on_signal.h); and
// the next program that
// writes the same output removes what a killed one left: temporary names of
// that output whose process no longer runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gis/removed_on_signal.h"

namespace trelvane::gis {

// "path.tmp-<pid>" followed by extension.
std::string temporaryPathFor(const std::string& path, const std::string& extension = "");

// Holds a temporary name, with its SQLite companions, from construction to
// destruction: removed on the signals above, and at destruction unless kept.
class TemporaryName {
  public:
    explicit TemporaryName(std::string path);
    ~TemporaryName();
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    const std::string& path() const { return path_; }
    // The file was renamed into place: nothing to remove.
    void keep();

  private:
    std::string path_;
    std::vector<std::unique_ptr<RemovedOnSignal>> guards_;
    bool kept_ = false;
};

// Removes the temporary files of `path` that processes which no longer run
// left beside it.
void removeStaleTemporaries(const std::string& path);

}  // namespace trelvane::gis
