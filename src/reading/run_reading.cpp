#include "reading/run_reading.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "offset/dem_analysis.h"
#include "offset/section_walk.h"
#include "offset/surveyed_area.h"
#include "parallel/made_ahead.h"
#include "parallel/run_traps.h"
#include "parallel/worker_pool.h"
#include "reading/densified_windows.h"
#include "reading/run_completeness.h"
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

// A window of each file holds PiecesPerWindow pieces of text of
// TRELVANE_CHUNK_BYTES or DefaultPieceBytes: the pieces of both files keep
// every thread busy, and the window bounds the records held at once.
constexpr std::size_t DefaultPieceBytes = std::size_t{512} << 10;
constexpr std::size_t PiecesPerWindow = 32;

// Both densified files read window by window, each section worked out and
// visited once both files are past it and its next lower section, whose
// thalweg it measures its distance to, is complete.
class WindowedReading {
  public:
    WindowedReading(const SectionVisitor& visitor, const RunThreads& threads,
                    VisitThreads visitThreads)
        : visitor_(visitor),
          threads_(threads.count),
          visitThreads_(visitThreads == VisitThreads::run ? threads_ : 1),
          pieceBytes_(threads.chunkBytesOr(DefaultPieceBytes)),
          surveyed_(pool_, PiecesPerWindow * pieceBytes_, pieceBytes_, true),
          dem_(pool_, PiecesPerWindow * pieceBytes_, pieceBytes_, false),
          empty_(*pool_.take()),
          taken_(static_cast<std::size_t>(MaxSections) + 1),
          thalwegs_(static_cast<std::size_t>(MaxSections) + 1, Thalweg{}),
          scratch_(visitThreads_),
          workers_(threads_ >= 2 ? threads_ : 0, "reading") {
        for (std::unique_ptr<Scratch>& s : scratch_) s = std::make_unique<Scratch>();
    }

    ~WindowedReading() {
        for (Taken& t : taken_) release(t);
    }

    // false when a file is unusual or cannot be read: nothing of it is to be kept.
    bool read(const RunFolder& folder) {
        if (!surveyed_.open(folder.files[RunFile::surveyedDensified])) return false;
        if (!dem_.open(folder.files[RunFile::demDensified])) return false;
        if (surveyed_.atEnd() && dem_.atEnd()) return true;
        startWindows();
        for (;;) {
            if (!finishWindows()) return false;
            if (!started_ && surveyed_.started() && dem_.started()) start();
            bool more = !(surveyed_.atEnd() && dem_.atEnd());
            // The next windows are read while the sections of these are visited.
            if (more) startWindows();
            if (started_) visitCompleteSections();
            if (!more) return true;
        }
    }

    // The line counts of both files, once read() has read them to their ends.
    DensifiedLineCounts lineCounts() const { return {surveyed_.lines(), dem_.lines()}; }

  private:
    struct Taken {
        SectionProfile* surveyed = nullptr;
        SectionProfile* dem = nullptr;
    };
    struct Scratch {
        std::unique_ptr<WetStationTable> wetTable = std::make_unique<WetStationTable>();
        std::unique_ptr<double[]> runningMaximum =
            std::make_unique<double[]>(static_cast<std::size_t>(MaxPointsPerSection));
    };
    struct PieceJob {
        DensifiedWindows* file;
        std::size_t piece;
        // What reading it left behind on its worker, looked at once all are done.
        bool raised = false;  // a floating-point flag
        std::exception_ptr thrown;
    };

    // Every section above it is complete in the file.
    static int32_t frontier(const DensifiedWindows& file) {
        if (file.atEnd()) return 0;
        return file.started() ? file.openSection() : INT32_MAX;
    }

    // Jobs 0..count - 1 on the workers, each worker taking the next job
    // until none is left: a few submissions however many jobs there are.
    // Without workers, nothing is run.
    template <typename Job>
    void shareOut(std::size_t count, Job job) {
        unsigned lanes = static_cast<unsigned>(std::min<std::size_t>(workers_.workers(), count));
        if (lanes == 0) return;
        auto next = std::make_shared<std::atomic<std::size_t>>(0);
        std::vector<WorkerPool::Job> jobs(lanes, [next, count, job] {
            for (std::size_t i = next->fetch_add(1); i < count; i = next->fetch_add(1)) job(i);
        });
        workers_.submitAll(std::move(jobs));
    }

    // The file further behind in the section order reads on, or both: its
    // pieces go to the workers, and finishWindows() takes them in.
    void startWindows() {
        int32_t s = frontier(surveyed_);
        int32_t d = frontier(dem_);
        reading_.clear();
        if (!surveyed_.atEnd() && s >= d) reading_.push_back(&surveyed_);
        if (!dem_.atEnd() && d >= s) reading_.push_back(&dem_);
        jobs_.clear();
        for (DensifiedWindows* file : reading_) {
            std::size_t n = file->planWindow();
            for (std::size_t i = 0; i < n; ++i) jobs_.push_back(PieceJob{file, i, false, nullptr});
        }
        // Without workers, they are read in order in finishWindows.
        shareOut(jobs_.size(), [this](std::size_t i) { readAhead(jobs_[i]); });
    }

    static void readAhead(PieceJob& job) {
        takeRaisedTraps();
        try {
            job.file->readPiece(job.piece);
        } catch (...) {
            job.thrown = std::current_exception();
        }
        job.raised = takeRaisedTraps() != 0;
    }

    // From the first piece that raised a flag or threw, every piece is read
    // again in order on this thread, as the plain loop reads them.
    bool finishWindows() {
        workers_.waitForJobs();
        std::size_t k = 0;
        if (workers_.workers() > 0)
            while (k < jobs_.size() && !jobs_[k].raised && jobs_[k].thrown == nullptr) ++k;
        for (; k < jobs_.size(); ++k) {
            if (jobs_[k].thrown != nullptr && !jobs_[k].raised)
                std::rethrow_exception(jobs_[k].thrown);
            jobs_[k].file->readPiece(jobs_[k].piece);
        }
        for (DensifiedWindows* file : reading_)
            if (!file->assemble()) return false;
        copyPieces();
        return true;
    }

    // The points of the pieces just assembled into their sections; the
    // pieces are read again only after this.
    void copyPieces() {
        if (workers_.workers() == 0) {
            for (const PieceJob& job : jobs_) job.file->copyPiece(job.piece);
            return;
        }
        shareOut(jobs_.size(), [this](std::size_t i) { jobs_[i].file->copyPiece(jobs_[i].piece); });
        helpWithQueuedJobs();
        workers_.waitForJobs();
    }

    // The owning thread takes queued jobs rather than wait for a worker to
    // wake for them, with its traps masked as a worker's are.
    void helpWithQueuedJobs() {
        MaskedTraps masked;
        while (workers_.runQueuedJob()) {
        }
    }

    void start() {
        started_ = true;
        counts_ = SectionCounts{surveyed_.sectionCount(), dem_.sectionCount()};
        nextVisit_ = counts_.visited();
        nextTake_ = nextVisit_;
        visitor_.start(counts_);
    }

    void visitCompleteSections() {
        int32_t complete = std::max(frontier(surveyed_), frontier(dem_));
        takeSections(complete);
        // A section is visited once the next lower one is levelled.
        int32_t lowest = complete == 0 ? 1 : complete + 2;
        int32_t n = nextVisit_ - lowest + 1;
        bool onWorkers = visitThreads_ >= 2 && n >= 2;
        // The owner takes the queued pieces here when no walk on the
        // workers takes them with the visits.
        if (visitThreads_ >= 2 && !onWorkers) helpWithQueuedJobs();
        if (n <= 0) return;
        int32_t top = nextVisit_;
        // A walk hands out no more workers than it is given, one scratch each.
        // On the run's threads the walk shares the workers with the pieces
        // of the next windows, queued before it: it waits for them too, and
        // its steps start as the pieces run out.
        SectionStep step = [&](int32_t k, unsigned worker) {
            visitSection(top - k + 1, *scratch_[worker]);
        };
        if (onWorkers)
            SectionWalk(n, workers_, true).run(step);
        else
            SectionWalk(n, 1).run(step);
        for (int32_t s = top; s >= lowest; --s) release(taken_[static_cast<std::size_t>(s)]);
        nextVisit_ = lowest - 1;
    }

    // Takes the sections above `complete` from both files, with their levels.
    void takeSections(int32_t complete) {
        for (int32_t s = nextTake_; s > complete; --s) {
            Taken& t = taken_[static_cast<std::size_t>(s)];
            t.surveyed = surveyed_.takeSection(s);
            t.dem = dem_.takeSection(s);
            if (t.surveyed != nullptr) thalwegs_[static_cast<std::size_t>(s)] = t.surveyed->thalweg;
        }
        nextTake_ = std::min(nextTake_, complete);
    }

    void visitSection(int32_t s, Scratch& scratch) {
        const Taken& t = taken_[static_cast<std::size_t>(s)];
        const SectionProfile& surveyed = t.surveyed != nullptr ? *t.surveyed : empty_;
        const SectionProfile& dem = t.dem != nullptr ? *t.dem : empty_;
        SectionResult result{};
        bool surveyedListed = s <= counts_.surveyed;
        bool demListed = s <= counts_.dem;
        if (demListed) analyseDemSection(surveyed, dem, result, *scratch.wetTable);
        if (surveyedListed)
            alignSurveyedSection(surveyed, dem, result, *scratch.wetTable,
                                 scratch.runningMaximum.get());
        Thalweg lower = s > 1 ? thalwegs_[static_cast<std::size_t>(s - 1)] : Thalweg{};
        visitor_.visit(SectionReading{s, surveyedListed, demListed, surveyed, dem, result,
                                      *scratch.wetTable, lower});
    }

    void release(Taken& t) {
        for (SectionProfile** p : {&t.surveyed, &t.dem}) {
            if (*p != nullptr) pool_.release(*p);
            *p = nullptr;
        }
    }

    const SectionVisitor& visitor_;
    const unsigned threads_;
    const unsigned visitThreads_;
    ProfilePool pool_;
    const std::size_t pieceBytes_;
    DensifiedWindows surveyed_;
    DensifiedWindows dem_;
    const SectionProfile& empty_;
    std::vector<Taken> taken_;
    std::vector<Thalweg> thalwegs_;
    std::vector<std::unique_ptr<Scratch>> scratch_;
    std::vector<DensifiedWindows*> reading_;
    std::vector<PieceJob> jobs_;
    bool started_ = false;
    SectionCounts counts_{};
    int32_t nextVisit_ = 0;
    int32_t nextTake_ = 0;
    WorkerPool workers_;  // last: its workers stop before what they read goes
};

void refuseUnfinishedRun(const RunFolder& folder, const std::optional<DensifiedLineCounts>& counted,
                         const InputRecords* inputs = nullptr) {
    if (std::optional<std::string> reason =
            unfinishedRun(folder.files, folder.threads, counted, inputs))
        throw RunFolderError{*reason};
}

// The inputs' records are counted beside the reading of the densified
// files, on a few threads of their own: the reading leaves some of the
// machine idle, and the count would otherwise follow it.
std::unique_ptr<InputRecords> inputRecordsBeside(const RunFolder& folder) {
    RunThreads counting = folder.threads;
    counting.count = std::clamp(folder.threads.count / 5, 1u, 3u);
    return std::make_unique<InputRecords>(countInputRecords(folder.files, counting));
}

}  // namespace

void visitRunStore(const RunStore& store, const SectionVisitor& visitor) {
    SectionCounts counts{store.surveyedSet.sectionCount, store.demSet.sectionCount};
    visitor.start(counts);
    for (int32_t s = counts.visited(); s >= 1; --s) {
        Thalweg lower = s > 1 ? store.surveyedSet.section(s - 1).thalweg : Thalweg{};
        visitor.visit(SectionReading{s, s <= counts.surveyed, s <= counts.dem,
                                     store.surveyedSet.section(s), store.demSet.section(s),
                                     store.results.of(s), store.wetTables.of(s), lower});
    }
}

RunFolder openRunFolder() {
    RunConfig config;
    attempt(std::string("cannot read the run configuration ") + RunConfigFileName +
                " in the working directory",
            [&] { readRunConfig(config); });
    return RunFolder{config, RunFiles(config), readRunThreads()};
}

RunStore readRunStore(const RunFolder& folder) {
    refuseUnfinishedRun(folder, std::nullopt);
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

void visitSections(const RunFolder& folder, const SectionVisitor& visitor, VisitThreads threads,
                   WorkerPool* disposer) {
    {
        MadeAhead<InputRecords> inputs([&folder] { return inputRecordsBeside(folder); },
                                       folder.threads.count > 1, "reading-counts");
        auto windows = std::make_shared<WindowedReading>(visitor, folder.threads, threads);
        if (windows->read(folder)) {
            refuseUnfinishedRun(folder, windows->lineCounts(), &inputs.take());
            if (disposer != nullptr)
                disposer->submit([windows = std::move(windows)]() mutable { windows.reset(); });
            return;
        }
    }
    // Read as the run reads it, with its errors; the visits start over.
    visitRunStore(readRunStore(folder), visitor);
}

}  // namespace trelvane
