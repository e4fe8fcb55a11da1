// The plain records of one chunk of a densified file's unread bytes, read
// without threads, and where the reading of them stopped.
//
// The unread bytes are numbered from 0 and cut into chunks of chunkBytes:
// chunk k is bytes [k × chunkBytes, (k + 1) × chunkBytes). Its records are
// the lines that begin in it: from the first line start at or after its
// nominal start (just after a line feed, or 0) up to the first line start at
// or after its nominal end, which the next chunk begins with. The search for
// either goes at most EdgeSearchBytes past the nominal place; a longer line
// leaves the chunk unread.
//
// Reading stops at the first record that the sequential reader must read
// itself: a line that is not plain, a Ctrl-Z, a record that reaches past the
// chunk's end, a section number outside 0..MaxSections, the last bytes of the
// file (too few for the line reader's lookahead), or a chunk whose arithmetic
// raised a floating-point flag, which keeps none of its records. Records of
// section 0 are read and left out, as the store leaves them out.
//
// Twenty lines "  7 1.5 2.5 3.5 4.5\r\n" of 21 bytes in chunks of 100: chunk 0
// reads 0..105 (five records, complete: the line that crosses byte 100 is
// its own), chunk 1 reads 105..210, and chunk 3 starts at 315 and stops at
// 357, behind which fewer bytes than the line reader looks ahead remain.

#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/profile_store.h"
#include "textio/number_line.h"

namespace trelvane {

// How far past its nominal start or end a chunk looks for a line start.
constexpr std::size_t EdgeSearchBytes = 4096;
constexpr std::size_t NoPosition = SIZE_MAX;

// The bytes still to be read, numbered from 0: first the unread part of a
// file's buffer, then the file from `fileOffset` (fd -1: no file part).
struct UnreadBytes {
    const char* buffered;
    std::size_t bufferedLength;
    int fd;
    off_t fileOffset;
    std::size_t length;
};

// Bytes [from, from + n) of them into out; fewer where the file has shrunk
// or a read fails, which the sequential reader then meets itself.
std::size_t copyUnreadBytes(const UnreadBytes& unread, std::size_t from, std::size_t n, char* out);

struct SectionRun {
    int32_t sectionNumber;
    std::size_t records;
};

// One chunk's bytes and the records read from them, in memory that costs
// nothing until it is written. It owns that memory, so it is never copied.
class ChunkRecords {
  public:
    ChunkRecords() = default;
    ~ChunkRecords();
    ChunkRecords(const ChunkRecords&) = delete;
    ChunkRecords& operator=(const ChunkRecords&) = delete;

    // Room for the chunks of chunkBytes; false when the system refuses it.
    bool allocate(std::size_t chunkBytes);

    std::size_t start = NoPosition;  // of its first record
    std::size_t end = NoPosition;    // where reading stopped
    bool complete = false;           // stopped at the line start that closes the chunk
    std::size_t count = 0;           // records kept
    ProfilePoint* points = nullptr;  // the records kept, in file order
    std::vector<SectionRun> runs;    // their section numbers, run by run

  private:
    friend void readChunkRecords(const UnreadBytes&, std::size_t, std::size_t, ChunkRecords&,
                                 NumberLineLayout&);
    void add(int32_t sectionNumber, const std::array<double, 4>& v);

    std::size_t byteCapacity_ = 0;
    std::size_t recordCapacity_ = 0;
    char* bytes_ = nullptr;
};

// Reads chunk k of `unread` into `chunk`, as described above.
void readChunkRecords(const UnreadBytes& unread, std::size_t k, std::size_t chunkBytes,
                      ChunkRecords& chunk, NumberLineLayout& layout);

}  // namespace trelvane
