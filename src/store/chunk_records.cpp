#include "store/chunk_records.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "parallel/run_traps.h"
#include "textio/text_file.h"

namespace trelvane {

namespace {

// A plain line holds five fields of at least one byte, each followed by a
// separator, the last of which is its line feed.
constexpr std::size_t MinPlainLineBytes = 10;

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

// The chunk's view of the unread bytes: bytes [from, to) at `bytes`.
struct ChunkBytes {
    const char* bytes;
    std::size_t from;
    std::size_t to;
    std::size_t unreadLength;

    char at(std::size_t p) const { return bytes[p - from]; }

    // The first place p >= nominal where a record may begin: the end of the
    // unread bytes, or just after a line feed; NoPosition when it lies beyond
    // the search.
    std::size_t lineStartFrom(std::size_t nominal) const {
        if (nominal == 0) return 0;
        std::size_t last = std::min(nominal + EdgeSearchBytes, unreadLength);
        for (std::size_t p = nominal; p <= last && p <= to; ++p) {
            if (p == unreadLength || at(p - 1) == '\n') return p;
        }
        return NoPosition;
    }
};

}  // namespace

std::size_t copyUnreadBytes(const UnreadBytes& unread, std::size_t from, std::size_t n, char* out) {
    std::size_t got = 0;
    if (from < unread.bufferedLength) {
        got = std::min(n, unread.bufferedLength - from);
        std::memcpy(out, unread.buffered + from, got);
    }
    while (got < n && unread.fd >= 0) {
        off_t at = unread.fileOffset + static_cast<off_t>(from + got - unread.bufferedLength);
        ssize_t r = ::pread(unread.fd, out + got, n - got, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

ChunkRecords::~ChunkRecords() {
    unmapArray(bytes_, byteCapacity_);
    unmapArray(points, recordCapacity_);
}

bool ChunkRecords::allocate(std::size_t chunkBytes) {
    byteCapacity_ = chunkBytes + EdgeSearchBytes + PlainLineLookahead + 1;
    recordCapacity_ = (chunkBytes + EdgeSearchBytes) / MinPlainLineBytes + 1;
    bytes_ = mapArray<char>(byteCapacity_);
    points = mapArray<ProfilePoint>(recordCapacity_);
    // A chunk of only single-record sections makes as many runs as records.
    runs.reserve(recordCapacity_);
    return bytes_ != nullptr && points != nullptr;
}

void ChunkRecords::add(int32_t sectionNumber, const std::array<double, 4>& v) {
    points[count] = ProfilePoint{v[0], v[1], v[2], v[3]};
    ++count;
    if (runs.empty() || runs.back().sectionNumber != sectionNumber) {
        runs.push_back({sectionNumber, 0});
    }
    ++runs.back().records;
}

void readChunkRecords(const UnreadBytes& unread, std::size_t k, std::size_t chunkBytes,
                      ChunkRecords& chunk, NumberLineLayout& layout) {
    chunk.count = 0;
    chunk.runs.clear();
    chunk.complete = false;
    std::size_t nominalStart = k * chunkBytes;
    std::size_t nominalEnd = std::min(nominalStart + chunkBytes, unread.length);
    std::size_t from = k == 0 ? 0 : nominalStart - 1;
    std::size_t to = std::min(unread.length, nominalEnd + EdgeSearchBytes + PlainLineLookahead);
    to = from + copyUnreadBytes(unread, from, to - from, chunk.bytes_);
    ChunkBytes view{chunk.bytes_, from, to, unread.length};
    chunk.start = view.lineStartFrom(nominalStart);
    chunk.end = chunk.start;
    std::size_t limit = view.lineStartFrom(nominalEnd);
    if (chunk.start == NoPosition || limit == NoPosition) return;
    takeRaisedTraps();
    int32_t sectionNumber = 0;
    std::array<double, 4> reals{};
    std::size_t p = chunk.start;
    while (p < limit && view.at(p) != CtrlZ && chunk.count < chunk.recordCapacity_) {
        std::size_t taken = readPlainNumberLine(view.bytes + (p - view.from), view.to - p, layout,
                                                sectionNumber, reals);
        if (taken == 0 || p + taken > limit) break;
        if (sectionNumber < 0 || sectionNumber > MaxSections) break;
        if (sectionNumber != 0) chunk.add(sectionNumber, reals);
        p += taken;
    }
    if (takeRaisedTraps() != 0) {
        // Done again in order on the trapping path, from its first record.
        chunk.count = 0;
        chunk.runs.clear();
        return;
    }
    chunk.end = p;
    chunk.complete = p == limit;
}

}  // namespace trelvane
