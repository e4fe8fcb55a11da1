#include "pointfiles/densify_chunks.h"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <utility>

#include "parallel/run_traps.h"
#include "pointfiles/point_record.h"

namespace trelvane {

namespace {

std::size_t chunkRoom(const DensifyChunk& chunk) {
    return chunk.items * MaxStepBytes + (chunk.endsFile ? MaxPointRecordBytes : 0);
}

// The length of the first record of text, its CR LF included.
std::size_t firstRecordLength(const char* text, std::size_t length) {
    const void* lineFeed = std::memchr(text, '\n', length);
    if (lineFeed == nullptr) return length;
    return static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text) + 1;
}

}  // namespace

ChunkText::~ChunkText() {
    if (bytes_ != nullptr) ::munmap(bytes_, capacity_);
}

ChunkText::ChunkText(ChunkText&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

void ChunkText::discardAndReserve(std::size_t bytes) {
    if (bytes <= capacity_) return;
    if (bytes_ != nullptr) ::munmap(bytes_, capacity_);
    bytes_ = nullptr;
    capacity_ = 0;
    void* mapped =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    bytes_ = static_cast<char*>(mapped);
    capacity_ = bytes;
}

void prepareChunkText(DensifyChunk& chunk) {
    chunk.text.discardAndReserve(chunkRoom(chunk));
    chunk.length = 0;
    chunk.raisedExceptions = 0;
    chunk.composed = false;
}

void composeChunk(DensifyChunk& chunk) {
    takeRaisedTraps();
    PointRecordMemos memos;
    char* at = chunk.text.get();
    for (std::size_t i = 0; i < chunk.items; ++i) {
        at += formatSteps(chunk.records[i], chunk.records[i + 1], at, memos);
    }
    if (chunk.endsFile) {
        const PointRecord& last = chunk.records[chunk.items];
        at += formatPointRecord(last.sectionNumber, last.point, at, memos);
    }
    chunk.length = static_cast<std::size_t>(at - chunk.text.get());
    chunk.raisedExceptions = takeRaisedTraps();
}

// A record that starts at most `room - MaxPointRecordBytes` bytes into the free
// room goes in without a write; the first that starts beyond waits for one.
// Record starts are 0 and the bytes behind each LF, so the records that go in
// together end at the first LF at or after that limit.
void appendComposedRecords(TextFile& output, const char* text, std::size_t length,
                           BackgroundWriter* writer) {
    while (length > 0) {
        if (writer != nullptr && outputRoom(output) < MaxPointRecordBytes) writer->writeOutBuffer();
        char* space = outputSpace(output, MaxPointRecordBytes);
        if (space == nullptr || ioResult != 0) [[unlikely]] {
            // The record-by-record writer still puts this record in, then its check raises.
            if (space != nullptr) {
                std::size_t n = firstRecordLength(text, length);
                std::memcpy(space, text, n);
                commitLine(output, n);
            }
            checkIoResult();
            return;
        }
        std::size_t limit = outputRoom(output) - MaxPointRecordBytes;
        std::size_t n = length;
        if (limit < length) {
            const void* lineFeed = std::memchr(text + limit, '\n', length - limit);
            if (lineFeed != nullptr) {
                n = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text) + 1;
            }
        }
        std::memcpy(space, text, n);
        commitLine(output, n);
        text += n;
        length -= n;
    }
}

ChunkComposers::ChunkComposers(unsigned workers) : pool_(workers, "composing") {}

void ChunkComposers::enqueue(DensifyChunk& chunk) {
    pool_.submit([this, &chunk] { compose(chunk); });
}

void ChunkComposers::compose(DensifyChunk& chunk) {
    composeChunk(chunk);
    std::lock_guard lock(mutex_);
    chunk.composed = true;
    composed_.notify_all();
}

// While a worker composes the chunk, the owning thread composes the next
// queued one rather than wait: chunks are queued in file order, so the oldest
// queued one is always the one needed soonest.
void ChunkComposers::waitUntilComposed(DensifyChunk& chunk) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (chunk.composed) return;
        }
        if (!pool_.runQueuedJob()) break;
    }
    std::unique_lock lock(mutex_);
    composed_.wait(lock, [&] { return chunk.composed; });
}

}  // namespace trelvane
