// How far a GIS program is, told on its standard output for whoever started
// it (the QGIS plugin maps these lines onto its progress bar). Asked for with
// --progress; otherwise silent. Each line is flushed as it is written:
//
//   progress: 0% reading the survey
//   progress: 37% sampling DEM profiles
//   progress: 100% done
//
// "progress: ", the whole percentage done (0 to 100, never going down), "%",
// a blank and what the program is doing now. A line is written when the
// percentage moves on or the stage changes, so a long stage writes at most
// about a hundred lines. The first line says 0%, the last "100% done".
// advance may be called from several threads at once (work done in
// parallel): the lines are written one at a time, still never going down.
#pragma once

#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>

namespace trelvane::gis {

class ProgressLines {
  public:
    // nullptr: a program run without --progress, which prints nothing.
    explicit ProgressLines(std::ostream* out) : out_(out) {}

    // A stage that runs from percentage `from` to `to`, at `from` now.
    void stage(const std::string& what, int from, int to);

    // `done` of `total` units of the current stage finished.
    void advance(std::size_t done, std::size_t total);

    void finish() { stage("done", 100, 100); }

  private:
    void print(int percent);

    std::ostream* out_;
    std::mutex mutex_;
    std::string stage_;
    int from_ = 0;
    int to_ = 0;
    int printed_ = -1;
};

}  // namespace trelvane::gis
