// The reading of a finished run's folder, as trelvane-report and
// trelvane-burn read it, beside the run's own loading of the same densified
// files, on 1, 2 and all threads (the benchmarks' argument):
//
//   BM_OpenRunFolder     Trelvane.txt and the checks that the run finished
//                        with the densified files counted apart, as a reading
//                        into the full store makes them: the records of the
//                        densified files and of their inputs
//   BM_VisitSections     both densified files read window by window, every
//                        section worked out again with the run's steps and
//                        visited by a visitor that keeps nothing, and the
//                        checks with the line counts of that reading
//   BM_RunLoading        both densified files loaded into the run's store by
//                        the run's own loader, without the steps
//
// Run it in the folder of a finished run, such as one that
// `bench/burn-capacity --keep` leaves (its run/ folder), and give the load
// average with its figures on a shared machine:
//   cd /tmp/.../run && /path/to/build/run_reading_bench
// Bytes per second are those of both densified files.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "parallel/run_threads.h"
#include "reading/run_completeness.h"
#include "reading/run_reading.h"
#include "run/run_state.h"
#include "store/densified_loading.h"
#include "textio/text_file.h"

namespace trelvane {
namespace {

std::int64_t fileBytes(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
}

std::int64_t densifiedBytes(const RunFolder& folder) {
    return fileBytes(folder.files[RunFile::surveyedDensified]) +
           fileBytes(folder.files[RunFile::demDensified]);
}

// The folder as openRunFolder reads it, with the benchmark's thread count;
// none, and the benchmark skipped with the reason, outside a run folder.
std::optional<RunFolder> folderOn(benchmark::State& state) {
    try {
        RunFolder folder = openRunFolder();
        folder.threads.count = static_cast<unsigned>(state.range(0));
        return folder;
    } catch (const RunFolderError& error) {
        state.SkipWithError(error.message.c_str());
        return std::nullopt;
    }
}

void threadCounts(benchmark::internal::Benchmark* b) {
    unsigned all = availableCpuCount();
    for (unsigned threads : {1u, 2u, all})
        if (threads <= all) b->Arg(threads);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_OpenRunFolder(benchmark::State& state) {
    // The checks run on the threads that TRELVANE_THREADS sets: the
    // argument goes there, as a user would set it.
    std::string threads = std::to_string(state.range(0));
    setenv("TRELVANE_THREADS", threads.c_str(), 1);
    std::optional<RunFolder> folder = folderOn(state);
    if (folder) {
        for (auto _ : state) {
            RunFolder opened = openRunFolder();
            benchmark::DoNotOptimize(unfinishedRun(opened.files, opened.threads));
        }
        state.SetBytesProcessed(densifiedBytes(*folder) * state.iterations());
    }
    unsetenv("TRELVANE_THREADS");
}
BENCHMARK(BM_OpenRunFolder)->Apply(threadCounts);

void BM_VisitSections(benchmark::State& state) {
    std::optional<RunFolder> folder = folderOn(state);
    if (!folder) return;
    SectionVisitor visitor;
    visitor.start = [](const SectionCounts&) {};
    visitor.visit = [](const SectionReading& s) { benchmark::DoNotOptimize(s.result.wetWidth); };
    for (auto _ : state) visitSections(*folder, visitor, VisitThreads::run);
    state.SetBytesProcessed(densifiedBytes(*folder) * state.iterations());
}
BENCHMARK(BM_VisitSections)->Apply(threadCounts);

void loadInto(ProfileSet& set, const std::string& path, bool keepThalweg,
              const RunThreads& threads) {
    TextFile file;
    openDensifiedFile(file, path);
    loadProfileSet(file, set, keepThalweg, threads);
    closeFile(file);
    checkIoResult();
}

void BM_RunLoading(benchmark::State& state) {
    std::optional<RunFolder> folder = folderOn(state);
    if (!folder) return;
    for (auto _ : state) {
        ZeroFilled<ProfileSet> surveyed;
        ZeroFilled<ProfileSet> dem;
        loadInto(*surveyed, folder->files[RunFile::surveyedDensified], true, folder->threads);
        loadInto(*dem, folder->files[RunFile::demDensified], false, folder->threads);
        benchmark::DoNotOptimize((*surveyed).sectionCount);
    }
    state.SetBytesProcessed(densifiedBytes(*folder) * state.iterations());
}
BENCHMARK(BM_RunLoading)->Apply(threadCounts);

}  // namespace
}  // namespace trelvane
