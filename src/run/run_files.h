// Every file of a run folder, named in one place: the run configuration, the
// run's inputs and outputs, and the files that the programs beside the run
// read and write there.
//
// Paths are the configuration's prefixes joined directly to the names (see
// run_config.h): the inputs behind the input prefix, everything the run and
// the report write behind the output prefix. "Trelvane.txt" and "crs.wkt" are
// in the working directory.
//
//   RunFiles files(RunConfig{"in/", "out/", "s.txt", "d.txt"});
//   files[RunFile::surveyedInput]  is "in/s.txt"
//   files[RunFile::corrections]    is "out/list_of_corrections.out"
//   files.paths(inputsBefore(RunFile::demDensified)) gives
//     {"Trelvane.txt", "in/s.txt", "in/d.txt", "out/SURVEYED_interpolated.out"}
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "run/run_config.h"

namespace trelvane {

enum class RunFile : std::size_t {
    config,
    surveyedInput,
    demInput,
    surveyedDensified,
    demDensified,
    corrections,
    offsetCsv,
    thalweg,
    crs,
    reportPage,
    sectionsCsv,
    reportGpkg,
    sectionIndex,    // prepare's table of the sections' source ids
    prepareOptions,  // prepare's record of its options
    burnedDem,       // trelvane-burn's outputs: the conditioned DEM (unless --out names another),
    burnGpkg,        // its GIS layers
    conditionedCsv,  // and the burned terrain along every section
    count_           // not a file: the number of them
};

// The CRS of the folder's coordinates as WKT, as trelvane-prepare writes it.
constexpr const char* CrsFileName = "crs.wkt";
// The source id of every section, as trelvane-prepare writes it.
constexpr const char* SectionIndexFileName = "section_index.csv";
// The options with which trelvane-prepare made the folder.
constexpr const char* PrepareOptionsFileName = "prepare_options.txt";

class RunFiles {
  public:
    explicit RunFiles(const RunConfig& config);

    const std::string& operator[](RunFile file) const {
        return paths_[static_cast<std::size_t>(file)];
    }

    // The paths of the files, in the order given.
    std::vector<std::string> paths(const std::vector<RunFile>& files) const;

  private:
    std::array<std::string, static_cast<std::size_t>(RunFile::count_)> paths_;
};

// The files that count as inputs when `output` is written, so that it may
// not write over any of them, through any link: what the program has read by
// then or reads later, in the order in which it reads them. A densified file
// is an input of everything after it, since the run reads it back and the
// report reads it after the run.
//   inputsBefore(RunFile::surveyedDensified) gives {config, surveyedInput, demInput}
//   inputsBefore(RunFile::reportPage) gives {config, surveyedInput, demInput,
//     surveyedDensified, demDensified, crs, sectionIndex, prepareOptions}
// The burn's outputs also may not write over the DEM raster that it burns,
// which the caller adds.
std::vector<RunFile> inputsBefore(RunFile output);

}  // namespace trelvane
