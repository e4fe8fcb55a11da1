/*
 * Keeps the path of each file in one table indexed by RunFile, and states which files count as
 * inputs before a given output is created. The driver joins the two: it asks for the inputs of an
 * output and turns them into paths for the guard.
 */
#include "run/run_files.h"

namespace trelvane {

// Builds every path once and stores its own copies, so the configuration may be read again without
// changing this object. The input prefix "in/" and the name "a.txt" give "in/a.txt". The files set
// from a constant alone take neither prefix and so lie in the working directory.
RunFiles::RunFiles(const RunConfig& config) {
    auto set = [&](RunFile file, std::string path) {
        paths_[static_cast<std::size_t>(file)] = std::move(path);
    };
    const std::string& out = config.outputPrefix;
    set(RunFile::config, RunConfigFileName);
    set(RunFile::surveyedInput, config.inputPrefix + config.surveyedFileName);
    set(RunFile::demInput, config.inputPrefix + config.demFileName);
    set(RunFile::surveyedDensified, out + "SURVEYED_interpolated.out");
    set(RunFile::demDensified, out + "DEM_interpolated.out");
    set(RunFile::corrections, out + "list_of_corrections.out");
    set(RunFile::offsetCsv, out + "offset.csv");
    set(RunFile::thalweg, out + "thalweg.out");
    set(RunFile::crs, CrsFileName);
    set(RunFile::reportPage, out + "report.html");
    set(RunFile::sectionsCsv, out + "sections.csv");
    set(RunFile::reportGpkg, out + "report.gpkg");
    set(RunFile::sectionIndex, SectionIndexFileName);
    set(RunFile::prepareOptions, PrepareOptionsFileName);
    set(RunFile::burnedDem, out + "dem_burned.tif");
    set(RunFile::burnGpkg, out + "burn.gpkg");
    set(RunFile::conditionedCsv, out + "conditioned_sections.csv");
}

// Gives the paths in the order asked for, one for each entry.
std::vector<std::string> RunFiles::paths(const std::vector<RunFile>& files) const {
    std::vector<std::string> result;
    result.reserve(files.size());
    for (RunFile file : files) result.push_back((*this)[file]);
    return result;
}

// The lists grow with the run: a file that one step writes becomes an input once a later step
// reads it.
std::vector<RunFile> inputsBefore(RunFile output) {
    using enum RunFile;
    switch (output) {
        case surveyedDensified:
            // The configuration is read again before the result files, and the
            // DEM input after the surveyed one.
            return {config, surveyedInput, demInput};
        case demDensified:
            // The surveyed densified file is complete by now and is loaded later, so it joins the
            // list.
            return {config, surveyedInput, demInput, surveyedDensified};
        case corrections:
        case offsetCsv:
        case thalweg:
            // From here on both densified files count as inputs, and the three result files share
            // one list.
            return {config, surveyedInput, demInput, surveyedDensified, demDensified};
        case reportPage:
        case sectionsCsv:
        case reportGpkg:
            // Every input of the run reported on: the report reads the input
            // point files too, to see that the run finished.
            return {config,       surveyedInput, demInput,     surveyedDensified,
                    demDensified, crs,           sectionIndex, prepareOptions};
        case burnedDem:
        case burnGpkg:
        case conditionedCsv:
            // These outputs take the densified profiles as inputs, not the original point files.
            return {config, surveyedDensified, demDensified, crs, sectionIndex};
        // The remaining values name files that are only read, such as the configuration, so there
        // is nothing to guard before them.
        default:
            return {};
    }
}

}  // namespace trelvane
