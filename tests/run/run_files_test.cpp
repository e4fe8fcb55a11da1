/*
 * Checks the two things that RunFiles and inputsBefore settle: the path of each file of a run, and
 * which files an output must not overwrite. The second is tested by replaying the order in which
 * the run writes its outputs, and then for the outputs of the report.
 */
#include "run/run_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace trelvane {
namespace {

bool contains(const std::vector<RunFile>& files, RunFile file) {
    return std::find(files.begin(), files.end(), file) != files.end();
}

// A prefix is put in front of the name as it stands: "run1" has no slash and gives run1offset.csv,
// not a folder. Trelvane.txt and crs.wkt take no prefix at all.
TEST(RunFiles, JoinsEachPrefixToItsNames) {
    RunFiles files(RunConfig{"in/", "run1", "s.txt", "d.txt"});
    struct Case {
        RunFile file;
        const char* path;
    } cases[] = {
        {RunFile::config, "Trelvane.txt"},
        {RunFile::surveyedInput, "in/s.txt"},
        {RunFile::demInput, "in/d.txt"},
        {RunFile::surveyedDensified, "run1SURVEYED_interpolated.out"},
        {RunFile::demDensified, "run1DEM_interpolated.out"},
        {RunFile::corrections, "run1list_of_corrections.out"},
        {RunFile::offsetCsv, "run1offset.csv"},
        {RunFile::thalweg, "run1thalweg.out"},
        {RunFile::crs, "crs.wkt"},
        {RunFile::reportPage, "run1report.html"},
        {RunFile::sectionsCsv, "run1sections.csv"},
        {RunFile::reportGpkg, "run1report.gpkg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.path, files[c.file]);
    }
    // The paths come back in the order asked for.
    EXPECT_EQ((std::vector<std::string>{"in/d.txt", "Trelvane.txt"}),
              files.paths({RunFile::demInput, RunFile::config}));
}

// The run writes its outputs in this order; each must spare the configuration,
// both inputs and every densified file written before it, and none may count
// itself or a later output as an input, which would refuse a plain rerun.
TEST(RunFiles, EveryRunOutputSparesWhatTheRunReadsAndNothingElse) {
    const RunFile written[] = {RunFile::surveyedDensified, RunFile::demDensified,
                               RunFile::corrections, RunFile::offsetCsv, RunFile::thalweg};
    // This list grows as the loop replays the run. At the corrections file it holds five entries:
    // the configuration, both inputs and both densified files.
    std::vector<RunFile> read = {RunFile::config, RunFile::surveyedInput, RunFile::demInput};
    for (std::size_t i = 0; i < std::size(written); ++i) {
        SCOPED_TRACE(static_cast<int>(written[i]));
        std::vector<RunFile> inputs = inputsBefore(written[i]);
        for (RunFile file : read) EXPECT_TRUE(contains(inputs, file));
        // Starting at i puts the output itself among the files that must be absent.
        for (std::size_t later = i; later < std::size(written); ++later)
            EXPECT_FALSE(contains(inputs, written[later]));
        // Only the densified files are read again later in the run, so only they join the list.
        if (written[i] == RunFile::surveyedDensified || written[i] == RunFile::demDensified)
            read.push_back(written[i]);
    }
}

// The whole vectors are compared, so order counts and an extra entry fails. As the three outputs
// share one list that names none of them, the report can be made again over its own earlier files.
TEST(RunFiles, TheReportsOutputsSpareEveryInputOfTheRun) {
    const std::vector<RunFile> read = {RunFile::config,       RunFile::surveyedInput,
                                       RunFile::demInput,     RunFile::surveyedDensified,
                                       RunFile::demDensified, RunFile::crs,
                                       RunFile::sectionIndex, RunFile::prepareOptions};
    for (RunFile output : {RunFile::reportPage, RunFile::sectionsCsv, RunFile::reportGpkg})
        EXPECT_EQ(read, inputsBefore(output));
}

}  // namespace
}  // namespace trelvane
