// The standard output of a GIS program run with --progress, taken apart
// for the tests: its progress lines (gis/progress_lines.h) first, then the
// rest as the program prints it without the option.
#pragma once

#include <string>
#include <vector>

namespace trelvane::testing {

struct ProgressOutput {
    std::vector<std::string> progress;
    std::string rest;
};

ProgressOutput splitProgress(const std::string& output);

// Expects every line in the form "progress: N% what", N never going down,
// the first line at 0% with firstStage, the last "progress: 100% done".
void expectRisingProgress(const std::vector<std::string>& lines, const std::string& firstStage);

}  // namespace trelvane::testing
