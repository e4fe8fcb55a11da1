#include "report/report_program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <new>
#include <string>
#include <utility>

#include "gis/gis_error.h"
#include "gis/gpkg_writer.h"
#include "gis/progress_lines.h"
#include "gis/temporary_files.h"
#include "reading/prepared_folder.h"
#include "reading/run_reading.h"
#include "report/report_crs.h"
#include "report/report_layers.h"
#include "report/report_page.h"
#include "report/report_sections.h"
#include "report/report_styles.h"
#include "report/section_diagnosis.h"
#include "report/summary_table.h"
#include "run/run_files.h"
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

// The files of the run that count as inputs of a report output, less crs.wkt
// when --crs leaves it unread.
std::vector<RunFile> readInputsBefore(RunFile output, const ReportOptions& options) {
    std::vector<RunFile> inputs = inputsBefore(output);
    if (!options.crs.empty()) std::erase(inputs, RunFile::crs);
    return inputs;
}

// Written under a temporary name and renamed into place when complete, so
// an interrupted report leaves neither a half-written file nor its temporary.
void writeWhole(const std::string& path, const std::string& text) {
    gis::TemporaryName temporary(gis::temporaryPathFor(path));
    attempt("cannot write " + path, [&] {
        TextFile file;
        createForWriting(file, temporary.path());
        checkIoResult();
        writeText(file, text);
        checkIoResult();
        closeFile(file);
        checkIoResult();
    });
    if (std::rename(temporary.path().c_str(), path.c_str()) != 0)
        throw ReportFailure{"cannot write " + path + ": " + std::strerror(errno)};
    temporary.keep();
}

// "trelvane-report 1.0.0, 2026-12-24 23:50 UTC": the program and the time of
// the report, SOURCE_DATE_EPOCH's when it is set, for pages made again to the
// byte.
std::string madeByLine() {
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0')
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    std::tm utc{};
    gmtime_r(&now, &utc);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", &utc);
    return std::string("trelvane-report ") + TRELVANE_VERSION + ", " + date;
}

// The layers, each feature telling the progress as it is made.
std::vector<gis::VectorLayer> withProgress(std::vector<gis::VectorLayer> layers,
                                           gis::ProgressLines& progress) {
    std::size_t total = 0;
    for (const gis::VectorLayer& layer : layers) total += layer.featureCount;
    std::size_t before = 0;
    for (gis::VectorLayer& layer : layers) {
        layer.feature = [&progress, before, total, made = std::move(layer.feature)](std::size_t i) {
            progress.advance(before + i + 1, total);
            return made(i);
        };
        before += layer.featureCount;
    }
    return layers;
}

void report(const ReportOptions& options) {
    gis::ProgressLines progress(options.progress ? &std::cout : nullptr);
    progress.stage("reading the run's files", 0, 60);
    ReportCrs crs = chooseReportCrs(options.crs, CrsFileName);
    RunFolder folder = openRunFolder();
    const RunFiles& files = folder.files;
    DiagnosisTolerances tolerances;
    ReportSections sections;
    visitSections(folder, reportSectionVisitor(sections, tolerances), VisitThreads::run);
    PreparedFolder prepared = readPreparedFolder(files);
    for (SectionDiagnosis& d : sections.diagnoses) {
        auto id = prepared.sourceIds.find(d.section);
        if (id != prepared.sourceIds.end()) d.sourceId = id->second;
    }
    const std::vector<SectionDiagnosis>& diagnoses = sections.diagnoses;
    const std::string& pagePath = files[RunFile::reportPage];
    const std::string& csvPath = files[RunFile::sectionsCsv];
    const std::string& gpkgPath = files[RunFile::reportGpkg];
    // Every output is checked before the first is written, so a refused one
    // leaves the folder as it was.
    for (RunFile output : {RunFile::reportGpkg, RunFile::reportPage, RunFile::sectionsCsv})
        refuseReportOutput(files[output], files.paths(readInputsBefore(output, options)));
    for (RunFile output : {RunFile::reportGpkg, RunFile::reportPage, RunFile::sectionsCsv})
        gis::removeStaleTemporaries(files[output]);
    // The outputs, the GIS layers first: the file most likely to fail leaves,
    // when it does, every other file of the folder as it was.
    progress.stage("writing " + gpkgPath, 60, 85);
    gis::writeGeoPackage(gpkgPath, withProgress(reportLayers(sections), progress), crs.crs.wkt,
                         reportLayerStyles());
    progress.stage("writing " + pagePath, 85, 97);
    writeWhole(pagePath,
               reportPage(ReportInput{folder.config.outputPrefix,
                                      sections,
                                      diagnoses,
                                      tolerances,
                                      crs.pageText,
                                      {files[RunFile::surveyedInput], files[RunFile::demInput]},
                                      prepared.prepareOptions,
                                      madeByLine(),
                                      folder.threads.count}));
    progress.stage("writing " + csvPath, 97, 100);
    writeWhole(csvPath, sectionsCsv(diagnoses));
    progress.finish();

    std::printf("Report of %zu sections written to %s\n", diagnoses.size(), pagePath.c_str());
    std::printf("Section table written to %s\n", csvPath.c_str());
    for (const std::string& line : crs.consoleLines) std::printf("%s\n", line.c_str());
    std::printf("GIS layers written to %s\n", gpkgPath.c_str());
    if (int32_t stop = stoppingSection(diagnoses); stop != 0) {
        std::printf("Section %d has wet width 0: the run stops there\n", static_cast<int>(stop));
    }
}

}  // namespace

void refuseReportOutput(const std::string& outputPath, const std::vector<std::string>& readFiles) {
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
    } catch (const RunFolderError& failure) {
        std::fprintf(stderr, "trelvane-report: %s\n", failure.message.c_str());
    } catch (const gis::GisError& error) {
        std::fprintf(stderr, "trelvane-report: %s\n", error.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "trelvane-report: out of memory\n");
    }
    return 1;
}

}  // namespace trelvane
