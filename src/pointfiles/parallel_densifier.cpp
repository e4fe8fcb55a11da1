#include "pointfiles/parallel_densifier.h"

#include <fenv.h>
#include <sys/stat.h>

#include <array>
#include <deque>
#include <optional>
#include <system_error>
#include <vector>

#include "pointfiles/densify_chunks.h"
#include "pointfiles/densify_steps.h"
#include "pointfiles/point_record.h"
#include "textio/background_writer.h"
#include "textio/run_error.h"

namespace trelvane {

namespace {

// The densified bytes of a segment of typical records, 20 of 45 bytes.
constexpr std::size_t TypicalStepBytes = DensifySteps * 45;

// The traps of the reading thread are masked while the records go the
// parallel way; it tests the flags after each statement instead.
class MaskedTraps {
  public:
    MaskedTraps() : enabled_(fegetexcept() & RunTraps) {
        feclearexcept(FE_ALL_EXCEPT);
        fedisableexcept(FE_ALL_EXCEPT);
    }
    ~MaskedTraps() { unmask(); }
    MaskedTraps(const MaskedTraps&) = delete;
    MaskedTraps& operator=(const MaskedTraps&) = delete;

    int enabled() const { return enabled_; }
    void unmask() const {
        feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(enabled_);
    }
    void mask() const {
        feclearexcept(FE_ALL_EXCEPT);
        fedisableexcept(FE_ALL_EXCEPT);
    }

  private:
    int enabled_;
};

struct DensifyWindow {
    std::vector<PointRecord> records;  // records[0] is the one read before the first item
    std::vector<DensifyChunk> chunks;
    std::size_t chunkCount = 0;

    std::size_t items() const { return records.empty() ? 0 : records.size() - 1; }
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
    // loop has written when the next statement fails.
    void writeAllAdded();

  private:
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
        window.records.reserve(itemsPerChunk_ * chunksPerWindow_ + 1);
        window.chunks.resize(chunksPerWindow_);
    }
    try {
        writer_.emplace(output);
    } catch (const std::system_error&) {
        // The reading thread writes the buffers out itself.
    }
}

void DensifyPipeline::finishWrites() {
    if (writer_) writer_->finishWrites();
    checkIoResult();
}

void DensifyPipeline::begin(const PointRecord& first) {
    filling().records.assign(1, first);
}

void DensifyPipeline::add(const PointRecord& record) {
    DensifyWindow& window = filling();
    window.records.push_back(record);
    if (window.items() == itemsPerChunk_ * chunksPerWindow_) {
        submit(false);
        startWindow(record);
    }
}

void DensifyPipeline::finish() {
    submit(true);
    while (!inFlight_.empty()) writeOldest();
    finishWrites();
}

void DensifyPipeline::writeAllAdded() {
    if (filling().items() > 0) submit(false);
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
    filling().records.assign(1, previous);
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
    if ((chunk.raisedExceptions & traps_.enabled()) != 0) [[unlikely]] {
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

// Of several flags of one reading statement, the one that trapped first: the
// readers' arithmetic only meets an invalid operation on an infinity that an
// overflow made, and never divides.
int firstTrapOf(int raised) {
    if ((raised & FE_OVERFLOW) != 0) return FE_OVERFLOW;
    if ((raised & FE_DIVBYZERO) != 0) return FE_DIVBYZERO;
    return FE_INVALID;
}

// The end of a reading statement: its trap or its I/O result raises once the
// output of every earlier record is written.
void raiseInOrder(DensifyPipeline& pipeline, const MaskedTraps& traps) {
    int flags = fetestexcept(RunTraps);
    if ((flags | ioResult) == 0) [[likely]]
        return;
    int trapping = flags & traps.enabled();
    if (trapping == 0 && ioResult == 0) {
        feclearexcept(FE_ALL_EXCEPT);  // the plain loop runs on silently too
        return;
    }
    int32_t code = ioResult;
    ioResult = 0;
    pipeline.writeAllAdded();
    if (trapping != 0) {
        traps.unmask();
        raiseFloatingPointException(firstTrapOf(trapping));
        traps.mask();
    }
    ioResult = code;
    checkIoResult();
}

PointRecord readRecordInOrder(TextFile& input, DensifyPipeline& pipeline,
                              const MaskedTraps& traps) {
    PointRecord record = readPointRecord(input);
    raiseInOrder(pipeline, traps);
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
        raiseInOrder(pipeline, traps);
        if (atEnd) break;
        pipeline.add(readRecordInOrder(input, pipeline, traps));
    }
    pipeline.finish();
}

}  // namespace trelvane
