/*
 * Positional reads and two byte scans for readers that split a file among threads. readAt names
 * its own position and leaves the descriptor's offset alone, so threads can share one descriptor;
 * recordsStart uses it to find the first record, and lineFeedsIn counts over bytes already in
 * memory.
 */
#include "reading/file_bytes.h"

#include <emmintrin.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "textio/text_file.h"

namespace trelvane {

std::size_t readAt(int fd, off_t at, std::size_t n, char* out) {
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, out + got, n - got, at + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        // End of file and failure both stop here; the caller sees either only as a count below n.
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

std::optional<off_t> recordsStart(int fd) {
    constexpr std::size_t HeaderSearchBytes = std::size_t{64} << 10;
    std::vector<char> header(HeaderSearchBytes);
    std::size_t got = readAt(fd, 0, header.size(), header.data());
    auto end = header.begin() + static_cast<std::ptrdiff_t>(got);
    auto lineFeed = std::find(header.begin(), end, '\n');
    if (lineFeed == end || std::find(header.begin(), lineFeed, CtrlZ) != lineFeed)
        return std::nullopt;
    return static_cast<off_t>(lineFeed - header.begin()) + 1;
}

// Sixteen bytes at a time: each block's line feeds added up in byte lanes,
// at most 255 blocks before the lanes are summed.
int64_t lineFeedsIn(const char* at, const char* end) {
    constexpr std::size_t Block = 16;
    constexpr std::size_t MaxBlocksPerSum = 255;
    const __m128i lineFeed = _mm_set1_epi8('\n');
    int64_t lines = 0;
    while (static_cast<std::size_t>(end - at) >= Block) {
        std::size_t blocks = std::min(static_cast<std::size_t>(end - at) / Block, MaxBlocksPerSum);
        __m128i counts = _mm_setzero_si128();
        for (std::size_t b = 0; b < blocks; ++b, at += Block) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            // A match compares to 0xFF, which is -1, so subtracting it adds one to that lane. A
            // lane holds up to 255, so a 256th block could wrap it to 0.
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(bytes, lineFeed));
        }
        __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        lines += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    }
    return lines + std::count(at, end, '\n');
}

}  // namespace trelvane
