// Reading the plain records of a densified file on several threads, with the
// same results as the sequential reading of densified_loading.h.
//
// The bytes to be read are those that the sequential reader would take next:
// what the file's buffer holds unread, then the file from its current offset,
// as it is at this moment. They are cut into chunks of about chunkBytes at
// line ends. Workers read the lines of each chunk with the plain line reader
// into arrays of their own, and stop at the first record that the sequential
// reader must read itself: a line that is not plain, a Ctrl-Z, a record that
// reaches past the chunk's end, a section number outside 0..MaxSections, the
// last bytes of the file, or a chunk whose arithmetic raised a floating-point
// flag. A worker never raises and touches no global; it records where it
// stopped. The calling thread stores the records in file order with
// storeRecord, so every store operation and every error of the store happens
// as in the sequential reading, and stops at the first chunk that stopped
// early. The file is then positioned exactly at the record where that chunk
// stopped, for the sequential reader to go on from there.
//
// The chunks in flight are a bounded window of at most 32 MB of text (chunks
// above 16 MB are cut to that size), whatever the thread count.
//
// While the calling thread stores, workers fault in the pages of the store
// that the next chunks will fill, and only those: the sections and point
// ranges follow from the chunks' runs of section numbers.
#pragma once

#include <cstddef>

#include "store/load_state.h"
#include "textio/text_file.h"

namespace trelvane {

// Chunk size of the loading when TRELVANE_CHUNK_BYTES does not set one.
constexpr std::size_t DefaultLoadChunkBytes = std::size_t{128} << 10;

// Reads and stores records from the file's position on `threads` workers, as
// far as the sequential reading would read them the same way; gives whether
// it stored or skipped any. It reads nothing and gives false when the file
// is not a regular file whose unread bytes fill at least four chunks, when
// threads is below 2, or when the workers cannot be started.
bool loadPlainRecordsInParallel(TextFile& file, ProfileSet& set, bool keepThalweg, LoadState& state,
                                unsigned threads, std::size_t chunkBytes);

}  // namespace trelvane
