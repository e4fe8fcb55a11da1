// Pieces of a densified file composed on worker threads and copied into the
// output file in order by the thread that owns it.
//
// A chunk is a run of consecutive input records: its records[0] is the record
// read before the first of its items, and item i (0 <= i < items) is the
// output written for records[i + 1] read behind records[i]. The chunk that
// ends the file adds the last record once.
//
// A worker composes a chunk with the floating-point traps masked and keeps the
// flags it raised; copying a chunk into the file makes the write(2) calls
// that the record-by-record writer makes for the same records, at the same
// places, so that a failing write leaves the same bytes behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "parallel/worker_pool.h"
#include "pointfiles/densify_steps.h"
#include "textio/background_writer.h"

namespace trelvane {

// Room for composed records, mapped from the system and given back to it
// when freed, so that none of it stays resident after the densifier while the
// store fills.
class ChunkText {
  public:
    ChunkText() = default;
    ~ChunkText();
    ChunkText(ChunkText&& other) noexcept;
    ChunkText& operator=(ChunkText&&) = delete;

    // At least `bytes` of room; what it held before is not kept.
    void discardAndReserve(std::size_t bytes);
    char* get() const { return bytes_; }

  private:
    char* bytes_ = nullptr;
    std::size_t capacity_ = 0;
};

// Neither copied nor moved: the composers hold it by reference while a
// worker may write it.
struct DensifyChunk {
    const PointRecord* records = nullptr;
    std::size_t items = 0;
    bool endsFile = false;

    ChunkText text;  // composed records
    std::size_t length = 0;
    int raisedExceptions = 0;  // FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW met while composing
    bool composed = false;

    DensifyChunk() = default;
    DensifyChunk(const DensifyChunk&) = delete;
    DensifyChunk& operator=(const DensifyChunk&) = delete;
};

// The room a chunk needs for any values; made by the owning thread, so that a
// worker never allocates.
void prepareChunkText(DensifyChunk& chunk);

// Composes the chunk's records into its text with the traps masked by the
// caller; the flags it raised are kept in the chunk and cleared.
void composeChunk(DensifyChunk& chunk);

// Appends records composed elsewhere (whole records, CR LF ended) to the
// output file as writePointRecord would have appended them one by one: before
// each record the buffer is written out when less than MaxPointRecordBytes is
// free. A failed write raises after the record that follows it, as there.
// With a writer, the buffer is handed to it instead of being written out here
// (its failures come out as textio/background_writer says).
void appendComposedRecords(TextFile& output, const char* text, std::size_t length,
                           BackgroundWriter* writer);

// Chunks composed on the pool's workers in the order they are queued. The
// owning thread, which reads the input and writes the output, composes queued
// chunks itself while it waits for the one it needs: with no worker at all, it
// composes every chunk.
class ChunkComposers {
  public:
    // Up to `workers` threads: all of them, or none when the system refuses one.
    explicit ChunkComposers(unsigned workers);
    ChunkComposers(const ChunkComposers&) = delete;
    ChunkComposers& operator=(const ChunkComposers&) = delete;

    void enqueue(DensifyChunk& chunk);
    void waitUntilComposed(DensifyChunk& chunk);

  private:
    void compose(DensifyChunk& chunk);

    std::mutex mutex_;
    std::condition_variable composed_;
    WorkerPool pool_;  // last: its workers stop before the rest goes
};

}  // namespace trelvane
