/*
 * Drives the whole run. Both point files are densified first, then loaded back from the densified
 * files, compared section by section, and written out as results. All steps share one state
 * object, whose single output file is used for one output after the other. Steps do not return
 * failures: they raise them, and runProgram turns them into the report and the exit status.
 */
#include "run/run_driver.h"

#include <new>
#include <string>

#include "offset/dem_analysis.h"
#include "offset/offsets.h"
#include "offset/surveyed_area.h"
#include "pointfiles/densifier.h"
#include "results/offset_csv.h"
#include "results/thalweg_file.h"
#include "run/error_report.h"
#include "run/run_files.h"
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

// No output of the run may write over a file that it reads: the guard of every
// creation holds what counts as an input before that output.
void guardInputsBefore(RunFile output, const RunFiles& files, TextFile& file) {
    // Replaces the whole list, so each output needs its own call just before it is created. With
    // the list of the step before, the DEM's densified file could be written over the surveyed
    // one.
    file.guardedInputs = files.paths(inputsBefore(output));
}

}  // namespace

void runSteps(RunState& state) {
    readRunConfig(state.config);
    // Holds the paths of the first reading of the configuration and does not follow later changes
    // to state.config.
    const RunFiles files(state.config);
    guardInputsBefore(RunFile::surveyedDensified, files, state.outputFile);
    densifyPointFile(files[RunFile::surveyedInput], files[RunFile::surveyedDensified],
                     state.outputFile, state.threads);
    guardInputsBefore(RunFile::demDensified, files, state.outputFile);
    densifyPointFile(files[RunFile::demInput], files[RunFile::demDensified], state.outputFile,
                     state.threads);
    // Opened only after both have been written, and kept open until the closing steps of the run.
    openDensifiedFile(state.surveyedDensifiedFile, files[RunFile::surveyedDensified]);
    openDensifiedFile(state.demDensifiedFile, files[RunFile::demDensified]);
    // These lines name the original input files, although the loading after the pause reads the
    // densified ones.
    writeConsoleLineChecked("Reading " + files[RunFile::surveyedInput]);
    writeConsoleLineChecked("Reading " + files[RunFile::demInput]);
    writeConsoleLineChecked("Press a key to continue...");
    pauseChecked();
    loadProfileSet(state.surveyedDensifiedFile, state.surveyedSet, true, state.threads);
    loadProfileSet(state.demDensifiedFile, state.demSet, false, state.threads);
    // The results and wet tables are handed on from this step to the alignment and the results
    // then to the offsets, so the three calls must keep their order.
    analyseDemSections(state.surveyedSet, state.demSet, state.results, state.wetTables,
                       state.threads);
    alignSurveyedSections(state.surveyedSet, state.demSet, state.results, state.wetTables,
                          state.threads);
    guardInputsBefore(RunFile::corrections, files, state.outputFile);
    computeOffsets(state.surveyedSet, state.results, files[RunFile::corrections], state.outputFile);
    // The result files take their paths from the configuration as it is now,
    // which the user may have changed during the first pause; their inputs
    // stay the files that the run read.
    readRunConfig(state.config);
    const RunFiles resultFiles(state.config);
    // The guard uses the old paths and the output the new one. If the output prefix changes from
    // "a/" to "b/" during the pause, offset.csv goes to "b/" while the densified files under "a/"
    // stay guarded.
    guardInputsBefore(RunFile::offsetCsv, files, state.outputFile);
    writeOffsetCsv(state.surveyedSet, state.results, resultFiles[RunFile::offsetCsv],
                   state.outputFile);
    guardInputsBefore(RunFile::thalweg, files, state.outputFile);
    writeThalwegFile(state.surveyedSet, resultFiles[RunFile::thalweg], state.outputFile);
    writeConsoleLineChecked("");
    writeConsoleLineChecked("End of program, press any key...");
    pauseChecked();
    closeFile(state.surveyedDensifiedFile);
    checkIoResult();
    closeFile(state.demDensifiedFile);
    checkIoResult();
    // Flushed and checked here, inside the try block of runProgram, so that console text that
    // cannot be written still gives a report and status 1.
    flushConsole();
    checkIoResult();
}

// The console and the error reports are set up before the first step, since any step may need
// them. A floating-point trap does not pass through the catch blocks: its handler writes the
// report and ends the process itself.
int runProgram(const char* argv0) {
    startConsole();
    prepareErrorReports(argv0);
    try {
        runSteps(createRunState());
        return 0;
    } catch (const RunError& error) {
        writeErrorReport(error.kind, error.message, error.position);
    } catch (const std::bad_alloc&) {
        // bad_alloc carries no position, so the report shows sixteen zeros.
        writeErrorReport("OutOfMemory", "Out of memory", 0);
    }
    return 1;
}

}  // namespace trelvane
