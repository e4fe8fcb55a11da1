#include "pointfiles/densify_chunks.h"

#include <fenv.h>
#include <sys/mman.h>

#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "pointfiles/point_record.h"
#include "textio/run_error.h"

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

void ChunkText::reserve(std::size_t bytes) {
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
    chunk.text.reserve(chunkRoom(chunk));
    chunk.length = 0;
    chunk.raisedExceptions = 0;
    chunk.composed = false;
}

void composeChunk(DensifyChunk& chunk) {
    feclearexcept(FE_ALL_EXCEPT);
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
    chunk.raisedExceptions = fetestexcept(RunTraps);
    feclearexcept(FE_ALL_EXCEPT);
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

ChunkComposers::ChunkComposers(unsigned workers) {
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) {
        try {
            threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;  // fewer threads; the owning thread composes the rest
        }
    }
}

ChunkComposers::~ChunkComposers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void ChunkComposers::enqueue(DensifyChunk& chunk) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(&chunk);
    }
    queued_.notify_one();
}

void ChunkComposers::composeNextLocked(std::unique_lock<std::mutex>& lock) {
    DensifyChunk* chunk = queue_.front();
    queue_.pop_front();
    lock.unlock();
    composeChunk(*chunk);
    lock.lock();
    chunk->composed = true;
    composed_.notify_all();
}

void ChunkComposers::waitUntilComposed(DensifyChunk& chunk) {
    std::unique_lock<std::mutex> lock(mutex_);
    // While a worker composes the chunk, the owning thread composes the next
    // queued one rather than wait: chunks are queued in file order, so the
    // front of the queue is always the one needed soonest.
    while (!chunk.composed) {
        if (!queue_.empty()) {
            composeNextLocked(lock);
        } else {
            composed_.wait(lock);
        }
    }
}

// A worker never takes the run's trap path: it masks the traps it inherited
// and leaves the flags in each chunk for the owning thread to judge.
void ChunkComposers::work() {
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        composeNextLocked(lock);
    }
}

}  // namespace trelvane
