// The ordered merge of chunks read on the worker pool.
//
// Chunk k is read into slot k % slots. The slot invariant: a slot's index is
// k exactly while chunk k is read and not yet released. The calling thread
// releases chunks in order, and chunk k may be claimed only once chunk
// k - slots is released; the worker that claims it clears the slot's index
// under the lock before it writes the slot, and sets it to k once the chunk
// is read. So a slot that shows an index holds that chunk whole, and no
// worker writes it until the caller releases it.
#include "store/parallel_loading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "parallel/worker_pool.h"
#include "store/chunk_records.h"
#include "store/page_prefetch.h"

namespace trelvane {

namespace {

constexpr std::size_t MinChunksForThreads = 4;
// The chunks in flight, read and waiting to be stored, hold at most about
// this many bytes, whatever the thread count: two chunks per worker, at least
// two in all.
constexpr std::size_t MaxWindowBytes = std::size_t{32} << 20;

std::size_t slotCount(std::size_t chunkBytes, unsigned threads) {
    std::size_t bounded = std::max(MaxWindowBytes / chunkBytes, std::size_t{2});
    return std::min(2 * std::size_t{threads}, bounded);
}

struct Slot {
    std::size_t index = NoPosition;  // see the slot invariant above
    ChunkRecords chunk;
    NumberLineLayout layout;  // of the last line read into it
};

class ChunkReaders {
  public:
    ChunkReaders(const UnreadBytes& unread, std::size_t chunkBytes, unsigned threads)
        : unread_(unread),
          chunkBytes_(chunkBytes),
          chunkCount_((unread.length + chunkBytes - 1) / chunkBytes),
          slots_(slotCount(chunkBytes, threads)) {
        for (Slot& slot : slots_) {
            if (!slot.chunk.allocate(chunkBytes)) return;
        }
        // More workers than slots would only wait for them.
        pool_.emplace(static_cast<unsigned>(std::min(std::size_t{threads}, slots_.size())),
                      "loading");
        if (!started()) return;
        for (std::size_t k = 0; k < std::min(chunkCount_, slots_.size()); ++k) submitPiece();
    }

    bool started() const { return pool_ && pool_->workers() > 0; }
    std::size_t chunkCount() const { return chunkCount_; }

    // Chunk k once it is read.
    const ChunkRecords& waitFor(std::size_t k) {
        std::unique_lock lock(mutex_);
        chunkRead_.wait(lock, [&] { return slot(k).index == k; });
        return slot(k).chunk;
    }

    // Chunk k is stored; its slot may take chunk k + slots.
    void release(std::size_t k) {
        {
            std::lock_guard lock(mutex_);
            released_ = k + 1;
        }
        if (k + slots_.size() < chunkCount_) submitPiece();
    }

    // Chunk k when it is read and not released, else nullptr.
    const ChunkRecords* readyChunk(std::size_t k) {
        std::lock_guard lock(mutex_);
        return k < chunkCount_ && slot(k).index == k ? &slot(k).chunk : nullptr;
    }

    void touchAhead(std::vector<TouchRange>& ranges) {
        if (ranges.empty()) return;
        {
            std::lock_guard lock(mutex_);
            touches_.insert(touches_.end(), ranges.begin(), ranges.end());
        }
        for (std::size_t i = 0; i < ranges.size(); ++i) submitPiece();
        ranges.clear();
    }

  private:
    Slot& slot(std::size_t k) { return slots_[k % slots_.size()]; }

    bool chunkClaimable() const {
        return nextChunk_ < chunkCount_ && nextChunk_ < released_ + slots_.size();
    }

    // One job per piece of work made available: a chunk that may be claimed,
    // or a range to touch. Each job takes whichever piece is there, a chunk
    // first, since the storing waits for chunks and never for pages; as many
    // pieces are made as jobs, so each job finds one.
    void submitPiece() {
        pool_->submit([this] { doPiece(); });
    }

    void doPiece() {
        std::unique_lock lock(mutex_);
        if (chunkClaimable()) {
            std::size_t k = nextChunk_++;
            Slot& claimed = slot(k);
            claimed.index = NoPosition;
            lock.unlock();
            readChunkRecords(unread_, k, chunkBytes_, claimed.chunk, claimed.layout);
            lock.lock();
            claimed.index = k;
            chunkRead_.notify_all();
        } else if (!touches_.empty()) {
            TouchRange range = touches_.front();
            touches_.pop_front();
            lock.unlock();
            touchPages(range);
        }
    }

    const UnreadBytes unread_;
    const std::size_t chunkBytes_;
    const std::size_t chunkCount_;
    std::vector<Slot> slots_;

    std::mutex mutex_;
    std::condition_variable chunkRead_;
    std::size_t nextChunk_ = 0;
    std::size_t released_ = 0;
    std::deque<TouchRange> touches_;
    std::optional<WorkerPool> pool_;  // last: its workers stop before the slots go
};

// The bytes the sequential reader would take next, when they come from a
// regular file that may be read at any offset.
bool unreadBytesOf(TextFile& file, UnreadBytes& unread) {
    if (file.mode != FileMode::reading || file.sourceEnded || !file.ownsDescriptor) return false;
    struct stat info;
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    off_t offset = ::lseek(file.fd, 0, SEEK_CUR);
    if (offset < 0) return false;
    std::size_t fileRest =
        info.st_size > offset ? static_cast<std::size_t>(info.st_size - offset) : 0;
    unread = UnreadBytes{file.buffer + file.position, file.length - file.position, file.fd, offset,
                         file.length - file.position + fileRest};
    return true;
}

// Leaves the file where the sequential reader goes on: at unread byte p.
void positionAt(TextFile& file, const UnreadBytes& unread, std::size_t p) {
    if (p <= unread.bufferedLength) {
        file.position += p;
        return;
    }
    off_t offset = unread.fileOffset + static_cast<off_t>(p - unread.bufferedLength);
    if (::lseek(file.fd, offset, SEEK_SET) < 0) ioResult = ioCodeFromErrno(errno, file.path);
    file.position = 0;
    file.length = 0;
}

// The chunks read so far, in order from where the last call stopped, turned
// into the store's ranges that they will fill, and handed to the workers to
// touch; it stops for good at a chunk that does not go on from the one before.
class PagesAhead {
  public:
    PagesAhead(ProfileSet& set, const LoadState& state) : ranges_(set, state) {}

    void advance(ChunkReaders& readers) {
        while (next_ != NoPosition) {
            const ChunkRecords* chunk = readers.readyChunk(next_);
            if (chunk == nullptr) break;
            if (chunk->start != end_) {
                next_ = NoPosition;
                break;
            }
            for (const SectionRun& run : chunk->runs) ranges_.addRun(run);
            end_ = chunk->end;
            next_ = chunk->complete ? next_ + 1 : NoPosition;
        }
        readers.touchAhead(ranges_.ranges());
    }

  private:
    StoreRangesAhead ranges_;
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

}  // namespace

bool loadPlainRecordsInParallel(TextFile& file, ProfileSet& set, bool keepThalweg, LoadState& state,
                                unsigned threads, std::size_t chunkBytes) {
    UnreadBytes unread{};
    chunkBytes = std::min(chunkBytes, MaxWindowBytes / 2);
    if (threads < 2 || chunkBytes == 0 || !unreadBytesOf(file, unread) ||
        unread.length < MinChunksForThreads * chunkBytes) {
        return false;
    }
    // Memory or threads that the system refuses leave the reading to the
    // sequential reader, which needs neither.
    std::optional<ChunkReaders> readers;
    try {
        readers.emplace(unread, chunkBytes, threads);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!readers->started()) return false;
    PagesAhead pages(set, state);
    std::size_t reached = 0;
    for (std::size_t k = 0; k < readers->chunkCount(); ++k) {
        const ChunkRecords& chunk = readers->waitFor(k);
        // Chunk k is read and kept until it is released, so the pages of the
        // chunks from k on can be worked out from their runs.
        pages.advance(*readers);
        if (chunk.start != reached) break;
        const ProfilePoint* points = chunk.points;
        for (const SectionRun& run : chunk.runs) {
            storeSectionRun(set, state, run.sectionNumber, points, run.records, keepThalweg);
            points += run.records;
        }
        reached = chunk.end;
        bool complete = chunk.complete;
        readers->release(k);
        if (!complete) break;
    }
    positionAt(file, unread, reached);
    return reached != 0;
}

}  // namespace trelvane
