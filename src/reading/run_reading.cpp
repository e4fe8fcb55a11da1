#include "reading/run_reading.h"

#include <utility>

#include "offset/dem_analysis.h"
#include "offset/surveyed_area.h"
#include "run/run_state.h"
#include "store/densified_loading.h"
#include "textio/run_error.h"
#include "textio/text_file.h"

namespace trelvane {

namespace {

// Runs one step of the reading, turning the run's error into a message that
// says which file it was about.
template <typename Step>
void attempt(const std::string& what, Step&& step) {
    try {
        std::forward<Step>(step)();
    } catch (const RunError& error) {
        throw RunFolderError{what + ": " + error.message};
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

void visitFullStore(const RunFolder& folder, const SectionVisitor& visitor) {
    RunStore store = readRunStore(folder);
    SectionCounts counts{store.surveyedSet.sectionCount, store.demSet.sectionCount};
    visitor.start(counts);
    for (int32_t s = counts.visited(); s >= 1; --s) {
        Thalweg lower = s > 1 ? store.surveyedSet.section(s - 1).thalweg : Thalweg{};
        visitor.visit(SectionReading{s, s <= counts.surveyed, s <= counts.dem,
                                     store.surveyedSet.section(s), store.demSet.section(s),
                                     store.results.of(s), store.wetTables.of(s), lower});
    }
}

}  // namespace

RunFolder openRunFolder() {
    RunConfig config;
    attempt(std::string("cannot read the run configuration ") + RunConfigFileName +
                " in the working directory",
            [&] { readRunConfig(config); });
    return RunFolder{config, RunFiles(config), readRunThreads()};
}

RunStore readRunStore(const RunFolder& folder) {
    RunStore store{allocateZeroFilled<ProfileSet>(), allocateZeroFilled<ProfileSet>(),
                   allocateZeroFilled<SectionResults>(), allocateZeroFilled<WetStationTables>()};
    loadDensified(folder.files[RunFile::surveyedDensified], store.surveyedSet, true,
                  folder.threads);
    loadDensified(folder.files[RunFile::demDensified], store.demSet, false, folder.threads);
    analyseDemSections(store.surveyedSet, store.demSet, store.results, store.wetTables,
                       folder.threads);
    alignSurveyedSections(store.surveyedSet, store.demSet, store.results, store.wetTables,
                          folder.threads);
    return store;
}

void visitSections(const RunFolder& folder, const SectionVisitor& visitor, VisitThreads) {
    visitFullStore(folder, visitor);
}

}  // namespace trelvane
