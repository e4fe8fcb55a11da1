#include "report/report_program.h"

#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <utility>

#include "gis/gis_error.h"
#include "gis/gpkg_writer.h"
#include "gis/progress_lines.h"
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
    const std::vector<SectionDiagnosis>& diagnoses = sections.diagnoses;
    const std::string& pagePath = files[RunFile::reportPage];
    const std::string& csvPath = files[RunFile::sectionsCsv];
    const std::string& gpkgPath = files[RunFile::reportGpkg];
    // Every output is checked before the first is written, so a refused one
    // leaves the folder as it was.
    for (RunFile output : {RunFile::reportGpkg, RunFile::reportPage, RunFile::sectionsCsv})
        refuseReportOutput(files[output], files.paths(readInputsBefore(output, options)));
    // The outputs, the GIS layers first: the file most likely to fail leaves,
    // when it does, every other file of the folder as it was.
    progress.stage("writing " + gpkgPath, 60, 85);
    gis::writeGeoPackage(gpkgPath, withProgress(reportLayers(sections), progress), crs.crs.wkt,
                         reportLayerStyles());
    progress.stage("writing " + pagePath, 85, 97);
    writeWhole(pagePath, reportPage(ReportInput{folder.config.outputPrefix, sections, diagnoses,
                                                tolerances, crs.pageText}));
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
