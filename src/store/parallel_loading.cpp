#include "store/parallel_loading.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfenv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "textio/number_line.h"
#include "textio/run_error.h"

namespace trelvane {

namespace {

// A plain line holds five fields of at least one byte, each followed by a
// separator, the last of which is its line feed.
constexpr std::size_t MinPlainLineBytes = 10;
// How far past its nominal end a chunk looks for the line end that closes
// it; a longer line ends the reading on threads there.
constexpr std::size_t EdgeSearchBytes = 4096;
constexpr std::size_t MinChunksForThreads = 4;
// The chunks in flight, read and waiting to be stored, hold at most about
// this many bytes, whatever the thread count: two chunks per worker, at least
// two in all.
constexpr std::size_t MaxWindowBytes = std::size_t{32} << 20;

std::size_t slotCount(std::size_t chunkBytes, unsigned threads) {
    std::size_t bounded = std::max(MaxWindowBytes / chunkBytes, std::size_t{2});
    return std::min(2 * std::size_t{threads}, bounded);
}
constexpr std::size_t PageBytes = 4096;
constexpr std::size_t None = SIZE_MAX;
constexpr char CtrlZ = 26;

// The bytes still to be read, numbered from 0: first the unread part of the
// file's buffer, then the file from `fileOffset`.
struct ByteStream {
    const char* buffered;
    std::size_t bufferedLength;
    int fd;
    off_t fileOffset;
    std::size_t length;
};

// Bytes [from, from + n) of the stream into out; fewer where the file has
// shrunk or a read fails, which the sequential reader then meets itself.
std::size_t readStream(const ByteStream& stream, std::size_t from, std::size_t n, char* out) {
    std::size_t got = 0;
    if (from < stream.bufferedLength) {
        got = std::min(n, stream.bufferedLength - from);
        std::memcpy(out, stream.buffered + from, got);
    }
    while (got < n) {
        off_t at = stream.fileOffset + static_cast<off_t>(from + got - stream.bufferedLength);
        ssize_t r = ::pread(stream.fd, out + got, n - got, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

struct SectionRun {
    int32_t sectionNumber;
    std::size_t records;
};

// Memory that costs nothing until it is written, for the chunks' arrays.
template <typename T>
T* mapArray(std::size_t count) {
    void* memory = ::mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return memory == MAP_FAILED ? nullptr : static_cast<T*>(memory);
}

template <typename T>
void unmapArray(T* array, std::size_t count) {
    if (array != nullptr) ::munmap(array, count * sizeof(T));
}

// One chunk's bytes and the records read from them.
struct Chunk {
    std::size_t index = None;  // the chunk it holds once read
    std::size_t start = None;  // stream offset of its first record
    std::size_t end = None;    // where reading stopped
    bool complete = false;     // stopped at the line end that closes the chunk
    std::size_t count = 0;
    std::vector<SectionRun> runs;

    std::size_t byteCapacity = 0;
    std::size_t recordCapacity = 0;
    char* bytes = nullptr;
    ProfilePoint* points = nullptr;

    bool allocate(std::size_t chunkBytes) {
        byteCapacity = chunkBytes + EdgeSearchBytes + PlainLineLookahead + 1;
        recordCapacity = (chunkBytes + EdgeSearchBytes) / MinPlainLineBytes + 1;
        bytes = mapArray<char>(byteCapacity);
        points = mapArray<ProfilePoint>(recordCapacity);
        // A chunk of only single-record sections makes as many runs as records.
        runs.reserve(recordCapacity);
        return bytes != nullptr && points != nullptr;
    }

    ~Chunk() {
        unmapArray(bytes, byteCapacity);
        unmapArray(points, recordCapacity);
    }

    void add(int32_t sectionNumber, const std::array<double, 4>& v) {
        points[count] = ProfilePoint{v[0], v[1], v[2], v[3]};
        ++count;
        if (runs.empty() || runs.back().sectionNumber != sectionNumber) {
            runs.push_back({sectionNumber, 0});
        }
        ++runs.back().records;
    }
};

// The chunk's view of the stream: bytes [from, to) at `bytes`.
struct ChunkBytes {
    const char* bytes;
    std::size_t from;
    std::size_t to;
    std::size_t streamLength;

    char at(std::size_t p) const { return bytes[p - from]; }

    // The first place p >= nominal where a record may begin: the stream's end,
    // or just after a line feed; None when it lies beyond the search.
    std::size_t lineStartFrom(std::size_t nominal) const {
        if (nominal == 0) return 0;
        std::size_t last = std::min(nominal + EdgeSearchBytes, streamLength);
        for (std::size_t p = nominal; p <= last && p <= to; ++p) {
            if (p == streamLength || at(p - 1) == '\n') return p;
        }
        return None;
    }
};

// A page range of the store to fault in ahead of its filling.
struct TouchRange {
    char* from;
    char* to;
};

void touchPages(const TouchRange& range) {
    auto first = reinterpret_cast<uintptr_t>(range.from) & ~(PageBytes - 1);
    auto last = (reinterpret_cast<uintptr_t>(range.to) + PageBytes - 1) & ~(PageBytes - 1);
    // Faulting in changes no byte; where the kernel lacks it the filling
    // faults the pages in itself.
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

class ChunkReaders {
  public:
    ChunkReaders(const ByteStream& stream, std::size_t chunkBytes, unsigned threads)
        : stream_(stream),
          chunkBytes_(chunkBytes),
          chunkCount_((stream.length + chunkBytes - 1) / chunkBytes),
          slots_(slotCount(chunkBytes, threads)) {
        // More workers than slots would only wait for them.
        threads = static_cast<unsigned>(std::min(std::size_t{threads}, slots_.size()));
        for (Chunk& chunk : slots_) {
            if (!chunk.allocate(chunkBytes)) return;
        }
        try {
            workers_.reserve(threads);
            for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
        } catch (const std::exception&) {
            stop();
            return;
        }
        started_ = true;
    }

    ~ChunkReaders() { stop(); }

    bool started() const { return started_; }
    std::size_t chunkCount() const { return chunkCount_; }

    // Chunk k once it is read; wakes the workers for the chunks after it.
    const Chunk& waitFor(std::size_t k) {
        std::unique_lock lock(mutex_);
        chunkRead_.wait(lock, [&] { return slot(k).index == k; });
        return slot(k);
    }

    // Chunk k is stored; its slot may take a later chunk.
    void release(std::size_t k) {
        std::lock_guard lock(mutex_);
        released_ = k + 1;
        workAvailable_.notify_all();
    }

    // Chunk k when it is read, else nullptr. The caller asks only for chunks
    // that it has not released, whose slots no worker writes.
    const Chunk* readyChunk(std::size_t k) {
        std::lock_guard lock(mutex_);
        return k < chunkCount_ && slot(k).index == k ? &slot(k) : nullptr;
    }

    void touchAhead(std::vector<TouchRange>& ranges) {
        if (ranges.empty()) return;
        std::lock_guard lock(mutex_);
        touches_.insert(touches_.end(), ranges.begin(), ranges.end());
        ranges.clear();
        workAvailable_.notify_all();
    }

  private:
    Chunk& slot(std::size_t k) { return slots_[k % slots_.size()]; }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            workAvailable_.notify_all();
        }
        for (std::thread& worker : workers_) worker.join();
        workers_.clear();
    }

    void work() {
        // The run traps these; here they are only flags to test per chunk.
        fedisableexcept(RunTraps);
        pthread_setname_np(pthread_self(), "loading");
        NumberLineLayout layout;
        std::unique_lock lock(mutex_);
        for (;;) {
            workAvailable_.wait(lock, [&] {
                return stopping_ || !touches_.empty() ||
                       (nextChunk_ < chunkCount_ && nextChunk_ < released_ + slots_.size());
            });
            if (stopping_) return;
            // The filling waits for chunks, never for pages, so chunks go first.
            if (!(nextChunk_ < chunkCount_ && nextChunk_ < released_ + slots_.size())) {
                TouchRange range = touches_.front();
                touches_.pop_front();
                lock.unlock();
                touchPages(range);
                lock.lock();
                continue;
            }
            std::size_t k = nextChunk_++;
            Chunk& chunk = slot(k);
            lock.unlock();
            readChunk(k, chunk, layout);
            lock.lock();
            chunk.index = k;
            chunkRead_.notify_all();
        }
    }

    void readChunk(std::size_t k, Chunk& chunk, NumberLineLayout& layout) {
        chunk.count = 0;
        chunk.runs.clear();
        chunk.complete = false;
        std::size_t nominalStart = k * chunkBytes_;
        std::size_t nominalEnd = std::min(nominalStart + chunkBytes_, stream_.length);
        std::size_t from = k == 0 ? 0 : nominalStart - 1;
        std::size_t to =
            std::min(stream_.length, nominalEnd + EdgeSearchBytes + PlainLineLookahead);
        to = from + readStream(stream_, from, to - from, chunk.bytes);
        ChunkBytes view{chunk.bytes, from, to, stream_.length};
        chunk.start = view.lineStartFrom(nominalStart);
        chunk.end = chunk.start;
        std::size_t limit = view.lineStartFrom(nominalEnd);
        if (chunk.start == None || limit == None) return;
        feclearexcept(FE_ALL_EXCEPT);
        std::size_t p = readRecords(view, chunk.start, limit, chunk, layout);
        if (fetestexcept(RunTraps) != 0) {
            // Done again in order on the trapping path, from its first record.
            chunk.count = 0;
            chunk.runs.clear();
            return;
        }
        chunk.end = p;
        chunk.complete = p == limit;
    }

    // Reads records from p while they end by `limit`; gives where it stopped.
    static std::size_t readRecords(const ChunkBytes& view, std::size_t p, std::size_t limit,
                                   Chunk& chunk, NumberLineLayout& layout) {
        int32_t sectionNumber = 0;
        std::array<double, 4> reals{};
        while (p < limit && view.at(p) != CtrlZ && chunk.count < chunk.recordCapacity) {
            std::size_t taken = readPlainNumberLine(view.bytes + (p - view.from), view.to - p,
                                                    layout, sectionNumber, reals);
            if (taken == 0 || p + taken > limit) break;
            if (sectionNumber < 0 || sectionNumber > MaxSections) break;
            // Section 0 changes nothing in the store.
            if (sectionNumber != 0) chunk.add(sectionNumber, reals);
            p += taken;
        }
        return p;
    }

    const ByteStream stream_;
    const std::size_t chunkBytes_;
    const std::size_t chunkCount_;
    std::vector<Chunk> slots_;
    std::vector<std::thread> workers_;
    bool started_ = false;

    std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable chunkRead_;
    bool stopping_ = false;
    std::size_t nextChunk_ = 0;
    std::size_t released_ = 0;
    std::deque<TouchRange> touches_;
};

// The bytes the sequential reader would take next, when they come from a
// regular file that may be read at any offset.
bool unreadBytes(TextFile& file, ByteStream& stream) {
    if (file.mode != FileMode::reading || file.sourceEnded || !file.ownsDescriptor) return false;
    struct stat info;
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    off_t offset = ::lseek(file.fd, 0, SEEK_CUR);
    if (offset < 0) return false;
    std::size_t fileRest =
        info.st_size > offset ? static_cast<std::size_t>(info.st_size - offset) : 0;
    stream = ByteStream{file.buffer + file.position, file.length - file.position, file.fd, offset,
                        file.length - file.position + fileRest};
    return true;
}

// Leaves the file where the sequential reader goes on: at stream offset p.
void positionAt(TextFile& file, const ByteStream& stream, std::size_t p) {
    if (p <= stream.bufferedLength) {
        file.position += p;
        return;
    }
    off_t offset = stream.fileOffset + static_cast<off_t>(p - stream.bufferedLength);
    if (::lseek(file.fd, offset, SEEK_SET) < 0) ioResult = ioCodeFromErrno(errno, file.path);
    file.position = 0;
    file.length = 0;
}

// Works out, from the runs of section numbers, which point ranges of the
// store the chunks read so far will fill, going on from where the last
// call stopped, and hands them to the workers to fault in.
class PageToucher {
  public:
    PageToucher(ProfileSet& set, const LoadState& state)
        : set_(set),
          previousSection_(state.previousSection),
          runLength_(state.previousSection > 0
                         ? static_cast<std::size_t>(set.section(state.previousSection).pointCount)
                         : 0) {}

    void advance(ChunkReaders& readers) {
        while (next_ != None) {
            const Chunk* chunk = readers.readyChunk(next_);
            if (chunk == nullptr) break;
            if (chunk->start != end_) {
                next_ = None;
                break;
            }
            for (const SectionRun& run : chunk->runs) addRun(run);
            end_ = chunk->end;
            next_ = chunk->complete ? next_ + 1 : None;
        }
        readers.touchAhead(ranges_);
    }

  private:
    void addRun(const SectionRun& run) {
        std::size_t from = run.sectionNumber == previousSection_ ? runLength_ : 0;
        runLength_ = from + run.records;
        previousSection_ = run.sectionNumber;
        auto to = std::min(runLength_, static_cast<std::size_t>(MaxPointsPerSection));
        if (from >= to) return;
        SectionProfile& section = set_.section(run.sectionNumber);
        char* first = from == 0 ? reinterpret_cast<char*>(&section)
                                : reinterpret_cast<char*>(section.points + from);
        ranges_.push_back({first, reinterpret_cast<char*>(section.points + to)});
    }

    ProfileSet& set_;
    int32_t previousSection_;
    std::size_t runLength_;
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    std::vector<TouchRange> ranges_;
};

}  // namespace

bool loadPlainRecordsInParallel(TextFile& file, ProfileSet& set, bool keepThalweg, LoadState& state,
                                unsigned threads, std::size_t chunkBytes) {
    ByteStream stream{};
    chunkBytes = std::min(chunkBytes, MaxWindowBytes / 2);
    if (threads < 2 || chunkBytes == 0 || !unreadBytes(file, stream) ||
        stream.length < MinChunksForThreads * chunkBytes) {
        return false;
    }
    // Memory or threads that the system refuses leave the reading to the
    // sequential reader, which needs neither.
    std::optional<ChunkReaders> readers;
    try {
        readers.emplace(stream, chunkBytes, threads);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!readers->started()) return false;
    PageToucher toucher(set, state);
    std::size_t reached = 0;
    for (std::size_t k = 0; k < readers->chunkCount(); ++k) {
        const Chunk& chunk = readers->waitFor(k);
        // Chunk k is read and kept until it is released, so the pages of the
        // chunks from k on can be worked out from their runs.
        toucher.advance(*readers);
        if (chunk.start != reached) break;
        const ProfilePoint* points = chunk.points;
        for (const SectionRun& run : chunk.runs) {
            storeRun(set, state, run.sectionNumber, points, run.records, keepThalweg);
            points += run.records;
        }
        reached = chunk.end;
        bool complete = chunk.complete;
        readers->release(k);
        if (!complete) break;
    }
    positionAt(file, stream, reached);
    return reached != 0;
}

}  // namespace trelvane
