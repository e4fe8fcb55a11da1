#include "pointfiles/parallel_densifier.h"

#include <fenv.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "parallel/run_traps.h"
#include "pointfiles/densify_chunks.h"
#include "pointfiles/densify_steps.h"
#include "pointfiles/point_record.h"
#include "textio/background_writer.h"
#include "textio/number_fields.h"

namespace trelvane {

namespace {

// The densified bytes of a segment of typical records.
constexpr std::size_t TypicalStepBytes = DensifySteps * TypicalPointRecordBytes;

// The records of a window are never moved once it is made, since its chunks
// point into them: the pipeline submits a window when it is full.
struct DensifyWindow {
    std::vector<PointRecord> records;  // records[0] is the one read before the first item
    std::size_t recordCount = 0;
    std::vector<DensifyChunk> chunks;
    std::size_t chunkCount = 0;

    std::size_t items() const { return recordCount == 0 ? 0 : recordCount - 1; }
    bool full() const { return recordCount == records.size(); }
    void startWith(const PointRecord& first) {
        records[0] = first;
        recordCount = 1;
    }
};

class DensifyPipeline {
  public:
    DensifyPipeline(TextFile& output, const ParallelDensifySettings& settings,
                    const MaskedTraps& traps);
    void begin(const PointRecord& first);
    void add(const PointRecord& record);
    // The last record once more, then everything written.
    void finish();
    // Everything that the records added so far give, written: what the plain
    // loop has written when the next statement fails. The pipeline then
    // takes nothing more.
    void writeAllAdded();

  private:
    void submitWindow() { submit(false); }
    void submitLastWindow() { submit(true); }
    void submit(bool endsFile);
    void startWindow(const PointRecord& previous);
    void writeOldest();
    void writeChunk(const DensifyChunk& chunk);
    void rewriteOnTrappingPath(const DensifyChunk& chunk);
    void finishWrites();
    DensifyWindow& filling() { return windows_[filling_]; }

    TextFile& output_;
    const MaskedTraps& traps_;
    std::size_t itemsPerChunk_;
    std::size_t chunksPerWindow_;
    std::array<DensifyWindow, 3> windows_;
    std::size_t filling_ = 0;
    std::deque<std::size_t> inFlight_;        // windows in file order
    bool ended_ = false;                      // everything added is written
    std::optional<BackgroundWriter> writer_;  // none when the system gives no thread for it
    ChunkComposers composers_;                // last: its threads stop before the windows go
};

DensifyPipeline::DensifyPipeline(TextFile& output, const ParallelDensifySettings& settings,
                                 const MaskedTraps& traps)
    : output_(output),
      traps_(traps),
      itemsPerChunk_(
          settings.chunkBytes / TypicalStepBytes > 0 ? settings.chunkBytes / TypicalStepBytes : 1),
      chunksPerWindow_(2 * std::size_t{settings.threads}),
      composers_(settings.threads - 1) {
    for (DensifyWindow& window : windows_) {
        window.records.resize(itemsPerChunk_ * chunksPerWindow_ + 1);
        window.chunks = std::vector<DensifyChunk>(chunksPerWindow_);
    }
    writer_.emplace(output);
    // Without a thread of its own the reading thread writes the buffers out itself.
    if (!writer_->started()) writer_.reset();
}

void DensifyPipeline::finishWrites() {
    if (writer_) writer_->finishWrites();
    checkIoResult();
}

void DensifyPipeline::begin(const PointRecord& first) {
    filling().startWith(first);
}

void DensifyPipeline::add(const PointRecord& record) {
    if (ended_) [[unlikely]]
        std::abort();  // its records are written already; they would be written twice
    DensifyWindow& window = filling();
    window.records[window.recordCount++] = record;
    if (window.full()) {
        submitWindow();
        startWindow(record);
    }
}

void DensifyPipeline::finish() {
    if (ended_) [[unlikely]]
        std::abort();
    ended_ = true;
    submitLastWindow();
    while (!inFlight_.empty()) writeOldest();
    finishWrites();
}

void DensifyPipeline::writeAllAdded() {
    ended_ = true;
    if (filling().items() > 0) submitWindow();
    while (!inFlight_.empty()) writeOldest();
    finishWrites();
}

// Cuts the filling window into chunks of itemsPerChunk_ items and queues them.
void DensifyPipeline::submit(bool endsFile) {
    DensifyWindow& window = filling();
    std::size_t items = window.items();
    std::size_t count = (items + itemsPerChunk_ - 1) / itemsPerChunk_;
    if (endsFile && count == 0) count = 1;
    for (std::size_t c = 0; c < count; ++c) {
        DensifyChunk& chunk = window.chunks[c];
        std::size_t from = c * itemsPerChunk_;
        chunk.records = window.records.data() + from;
        chunk.items = items - from < itemsPerChunk_ ? items - from : itemsPerChunk_;
        chunk.endsFile = endsFile && c + 1 == count;
        prepareChunkText(chunk);
    }
    window.chunkCount = count;
    for (std::size_t c = 0; c < count; ++c) composers_.enqueue(window.chunks[c]);
    inFlight_.push_back(filling_);
}

// The next window in the ring; the oldest one in flight is written first
// when the ring has come round to it.
void DensifyPipeline::startWindow(const PointRecord& previous) {
    filling_ = (filling_ + 1) % windows_.size();
    if (!inFlight_.empty() && inFlight_.front() == filling_) writeOldest();
    filling().startWith(previous);
}

void DensifyPipeline::writeOldest() {
    DensifyWindow& window = windows_[inFlight_.front()];
    for (std::size_t c = 0; c < window.chunkCount; ++c) {
        composers_.waitUntilComposed(window.chunks[c]);
        writeChunk(window.chunks[c]);
    }
    window.chunkCount = 0;
    inFlight_.pop_front();
}

void DensifyPipeline::writeChunk(const DensifyChunk& chunk) {
    if ((chunk.raisedExceptions & traps_.trapsToRaise()) != 0) [[unlikely]] {
        rewriteOnTrappingPath(chunk);
        return;
    }
    appendComposedRecords(output_, chunk.text.get(), chunk.length, writer_ ? &*writer_ : nullptr);
}

// The chunk's records written record by record with the traps on: the first
// trapping operation stops the run there, as in the plain loop. A flag that
// came from elsewhere traps nothing, and the chunk is simply written.
void DensifyPipeline::rewriteOnTrappingPath(const DensifyChunk& chunk) {
    // A trap ends the run at once, with what the file holds by then.
    finishWrites();
    PointRecordMemos memos;
    traps_.unmask();
    for (std::size_t i = 0; i < chunk.items; ++i) {
        writeStepsChecked(output_, chunk.records[i], chunk.records[i + 1], memos);
    }
    if (chunk.endsFile) writeRecordChecked(output_, chunk.records[chunk.items], memos);
    traps_.mask();
}

// After a failing reading statement: what the plain loop has written by
// then, written, and the failure raised, its trap or its I/O result.
[[noreturn]] void raiseAfterAllAdded(DensifyPipeline& pipeline, int trapping) {
    int32_t code = ioResult;
    ioResult = 0;
    pipeline.writeAllAdded();
    if (trapping != 0) raiseTrap(firstTrapOfReading(trapping));
    ioResult = code;
    checkIoResult();
    std::abort();  // a failing statement left a code, and checkIoResult raised it
}

// The end of a reading statement: its trap or its I/O result raises once the
// output of every earlier record is written.
void endReadingStatement(DensifyPipeline& pipeline, const MaskedTraps& traps) {
    int flags = fetestexcept(RunTraps);
    if ((flags | ioResult) == 0) [[likely]]
        return;
    int trapping = flags & traps.trapsToRaise();
    if (trapping == 0 && ioResult == 0) {
        feclearexcept(FE_ALL_EXCEPT);  // the plain loop runs on silently too
        return;
    }
    raiseAfterAllAdded(pipeline, trapping);
}

PointRecord readRecordInOrder(TextFile& input, DensifyPipeline& pipeline,
                              const MaskedTraps& traps) {
    PointRecord record = readPointRecord(input);
    endReadingStatement(pipeline, traps);
    return record;
}

}  // namespace

bool mayDensifyInParallel(const TextFile& input, const TextFile& output,
                          const ParallelDensifySettings& settings) {
    if (settings.threads < 2 || !input.ownsDescriptor || !output.ownsDescriptor ||
        output.flushEachLine) {
        return false;
    }
    struct stat in;
    struct stat out;
    if (::fstat(input.fd, &in) != 0 || ::fstat(output.fd, &out) != 0) return false;
    if (!S_ISREG(in.st_mode)) return false;
    // Reading a file while writing it depends on when each read happens.
    if (in.st_dev == out.st_dev && in.st_ino == out.st_ino) return false;
    auto densifiedEstimate = static_cast<std::size_t>(in.st_size) * DensifySteps;
    return in.st_size > 0 && densifiedEstimate >= 2 * settings.chunkBytes;
}

void densifyRecordsInParallel(TextFile& input, TextFile& output,
                              const ParallelDensifySettings& settings) {
    MaskedTraps traps;
    DensifyPipeline pipeline(output, settings, traps);
    pipeline.begin(readRecordInOrder(input, pipeline, traps));
    for (;;) {
        bool atEnd = atEndOfFile(input);
        endReadingStatement(pipeline, traps);
        if (atEnd) break;
        pipeline.add(readRecordInOrder(input, pipeline, traps));
    }
    pipeline.finish();
}

}  // namespace trelvane
