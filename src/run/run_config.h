// The run configuration "Trelvane.txt" in the working directory: four lines,
// the input prefix, the output prefix and the two input file names.
//
// Every path is a prefix joined directly to a name, with no separator added:
// an output prefix "out/" puts the corrections list at
// "out/list_of_corrections.out", a prefix "run1" at "run1list_of_corrections.out"
// (run_files.h names every file).
#pragma once

#include <string>

namespace trelvane {

struct RunConfig {
    std::string inputPrefix;
    std::string outputPrefix;
    std::string surveyedFileName;
    std::string demFileName;
};

constexpr const char* RunConfigFileName = "Trelvane.txt";

// Reads "Trelvane.txt" and replaces all four values; lines are taken exactly
// as read (nothing trimmed), missing lines are empty. A failure raises the
// file error of the run.
void readRunConfig(RunConfig& config);

}  // namespace trelvane
