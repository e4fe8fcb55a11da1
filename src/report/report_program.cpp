#include "report/report_program.h"

#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "gis/gis_error.h"
#include "gis/gpkg_writer.h"
#include "offset/dem_analysis.h"
#include "offset/surveyed_area.h"
#include "report/report_crs.h"
#include "report/report_layers.h"
#include "report/report_page.h"
#include "report/section_diagnosis.h"
#include "report/summary_table.h"
#include "run/run_config.h"
#include "run/run_state.h"
#include "store/densified_loading.h"
#include "textio/run_error.h"
#include "textio/same_file.h"
#include "textio/text_file.h"

namespace trelvane {

namespace {

struct ReportFailure {
    std::string message;
};

// Runs one step of the report, turning the run's error into a message that
// says which file it was about.
template <typename Step>
void attempt(const std::string& what, Step&& step) {
    try {
        std::forward<Step>(step)();
    } catch (const RunError& error) {
        throw ReportFailure{what + ": " + error.message};
    }
}

void loadDensified(const std::string& path, ProfileSet& set, bool keepThalweg,
                   const RunThreads& threads) {
    attempt("cannot read " + path + " (run trelvane in this folder first)", [&] {
        TextFile file;
        openDensifiedFile(file, path);
        loadProfileSet(file, set, keepThalweg, threads);
        closeFile(file);
        checkIoResult();
    });
}

void writeWhole(const std::string& path, const std::string& text) {
    attempt("cannot write " + path, [&] {
        TextFile file;
        createForWriting(file, path);
        checkIoResult();
        writeText(file, text);
        checkIoResult();
        closeFile(file);
        checkIoResult();
    });
}

void report(const ReportOptions& options) {
    ReportCrs crs = chooseReportCrs(options.crs);
    RunConfig config;
    attempt(std::string("cannot read the run configuration ") + RunConfigFileName +
                " in the working directory",
            [&] { readRunConfig(config); });
    ProfileSet& surveyedSet = allocateZeroFilled<ProfileSet>();
    ProfileSet& demSet = allocateZeroFilled<ProfileSet>();
    SectionResults& results = allocateZeroFilled<SectionResults>();
    WetStationTables& wetTables = allocateZeroFilled<WetStationTables>();
    std::string surveyedPath = config.outputPrefix + "SURVEYED_interpolated.out";
    std::string demPath = config.outputPrefix + "DEM_interpolated.out";
    const RunThreads threads = readRunThreads();
    loadDensified(surveyedPath, surveyedSet, true, threads);
    loadDensified(demPath, demSet, false, threads);
    std::vector<std::string> readFiles = {RunConfigFileName, surveyedPath, demPath};
    if (options.crs.empty()) readFiles.push_back(CrsFileName);
    analyseDemSections(surveyedSet, demSet, results, wetTables, threads);
    alignSurveyedSections(surveyedSet, demSet, results, wetTables, threads);

    DiagnosisTolerances tolerances;
    std::vector<SectionDiagnosis> diagnoses =
        diagnoseSections(surveyedSet, demSet, results, tolerances);
    std::string pagePath = config.outputPrefix + ReportPageName;
    std::string csvPath = config.outputPrefix + SectionsCsvName;
    std::string gpkgPath = config.outputPrefix + ReportGpkgName;
    // Every output is checked before the first is written, so a refused one
    // leaves the folder as it was.
    for (const std::string& output : {gpkgPath, pagePath, csvPath})
        refuseOutputOverInput(output, readFiles);
    // The outputs, the GIS layers first: the file most likely to fail leaves,
    // when it does, every other file of the folder as it was.
    gis::writeGeoPackage(gpkgPath, reportLayers(surveyedSet, demSet, diagnoses), crs.crs.wkt);
    writeWhole(pagePath, reportPage(ReportInput{config.outputPrefix, surveyedSet, demSet, wetTables,
                                                diagnoses, tolerances, crs.pageText}));
    writeWhole(csvPath, sectionsCsv(diagnoses));

    std::printf("Report of %zu sections written to %s\n", diagnoses.size(), pagePath.c_str());
    std::printf("Section table written to %s\n", csvPath.c_str());
    for (const std::string& line : crs.consoleLines) std::printf("%s\n", line.c_str());
    std::printf("GIS layers written to %s\n", gpkgPath.c_str());
    if (int32_t stop = stoppingSection(diagnoses); stop != 0) {
        std::printf("Section %d has wet width 0: the run stops there\n", static_cast<int>(stop));
    }
}

}  // namespace

void refuseOutputOverInput(const std::string& outputPath,
                           const std::vector<std::string>& readFiles) {
    if (const std::string* input = sameFileAmong(outputPath, readFiles)) {
        throw ReportFailure{"cannot write " + outputPath + ": it is the same file as " + *input +
                            ", which the report reads"};
    }
}

int runReportProgram(const ReportOptions& options) {
    try {
        report(options);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const ReportFailure& failure) {
        std::fprintf(stderr, "trelvane-report: %s\n", failure.message.c_str());
    } catch (const gis::GisError& error) {
        std::fprintf(stderr, "trelvane-report: %s\n", error.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "trelvane-report: out of memory\n");
    }
    return 1;
}

}  // namespace trelvane
