#include "run/run_driver.h"

#include <new>
#include <string>
#include <utility>

#include "offset/dem_analysis.h"
#include "offset/offsets.h"
#include "offset/surveyed_area.h"
#include "pointfiles/densifier.h"
#include "results/offset_csv.h"
#include "results/thalweg_file.h"
#include "run/error_report.h"
#include "run/run_state.h"
#include "store/densified_loading.h"
#include "textio/console.h"
#include "textio/run_error.h"

namespace trelvane {

namespace {

void writeConsoleLineChecked(const std::string& text) {
    writeConsoleLine(text);
    checkIoResult();
}

void pauseChecked() {
    pauseForEnter();
    checkIoResult();
}

std::string surveyedDensifiedPath(const RunConfig& config) {
    return config.outputPrefix + "SURVEYED_interpolated.out";
}

std::string demDensifiedPath(const RunConfig& config) {
    return config.outputPrefix + "DEM_interpolated.out";
}

// No output of the run may write over the files it reads: "Trelvane.txt",
// read again before the result files, and both input point files, the DEM one
// before it is read too.
void guardRunInputs(TextFile& output, const RunConfig& config) {
    output.guardedInputs = {RunConfigFileName, config.inputPrefix + config.surveyedFileName,
                            config.inputPrefix + config.demFileName};
}

// A densified file is an input from its creation on: the run reads it back and
// holds it open to the end, and trelvane-report reads it after the run.
void guardDensifiedFile(TextFile& output, std::string path) {
    output.guardedInputs.push_back(std::move(path));
}

}  // namespace

void runSteps(RunState& state) {
    RunConfig& config = state.config;
    readRunConfig(config);
    guardRunInputs(state.outputFile, config);
    densifyPointFile(config.inputPrefix + config.surveyedFileName, surveyedDensifiedPath(config),
                     state.outputFile, state.threads);
    guardDensifiedFile(state.outputFile, surveyedDensifiedPath(config));
    densifyPointFile(config.inputPrefix + config.demFileName, demDensifiedPath(config),
                     state.outputFile, state.threads);
    guardDensifiedFile(state.outputFile, demDensifiedPath(config));
    openDensifiedFile(state.surveyedDensifiedFile, surveyedDensifiedPath(config));
    openDensifiedFile(state.demDensifiedFile, demDensifiedPath(config));
    writeConsoleLineChecked("Reading " + config.inputPrefix + config.surveyedFileName);
    writeConsoleLineChecked("Reading " + config.inputPrefix + config.demFileName);
    writeConsoleLineChecked("Press a key to continue...");
    pauseChecked();
    loadProfileSet(state.surveyedDensifiedFile, state.surveyedSet, true, state.threads);
    loadProfileSet(state.demDensifiedFile, state.demSet, false, state.threads);
    analyseDemSections(state.surveyedSet, state.demSet, state.results, state.wetTables,
                       state.threads);
    alignSurveyedSections(state.surveyedSet, state.demSet, state.results, state.wetTables,
                          state.threads);
    computeOffsets(state.surveyedSet, state.results, config.outputPrefix, state.outputFile);
    // The result files take their paths from the configuration as it is now,
    // which the user may have changed during the first pause.
    readRunConfig(config);
    writeOffsetCsv(state.surveyedSet, state.results, config.offsetCsvPath, state.outputFile);
    writeThalwegFile(state.surveyedSet, config.outputPrefix, state.outputFile);
    writeConsoleLineChecked("");
    writeConsoleLineChecked("End of program, press any key...");
    pauseChecked();
    closeFile(state.surveyedDensifiedFile);
    checkIoResult();
    closeFile(state.demDensifiedFile);
    checkIoResult();
    flushConsole();
    checkIoResult();
}

int runProgram(const char* argv0) {
    startConsole();
    prepareErrorReports(argv0);
    try {
        runSteps(createRunState());
        return 0;
    } catch (const RunError& error) {
        writeErrorReport(error.kind, error.message, error.position);
    } catch (const std::bad_alloc&) {
        writeErrorReport("OutOfMemory", "Out of memory", 0);
    }
    return 1;
}

}  // namespace trelvane
