#include "store/densified_loading.h"

#include <cstdint>

#include "store/load_state.h"
#include "store/parallel_loading.h"

namespace trelvane {

namespace {

// Records read in order after the reading on threads has stopped, before it
// is tried again, so that a file of many unusual lines is not cut into chunks
// for every one of them.
constexpr std::size_t SequentialStretchLineBytes = 64;

// Reads and stores records in order until the end of the file or until
// `records` of them are read; gives whether records remain.
bool loadRecordsInOrder(TextFile& file, ProfileSet& set, bool keepThalweg, LoadState& state,
                        std::size_t records) {
    for (std::size_t i = 0; i < records; ++i) {
        bool atEnd = atEndOfFile(file);
        checkIoResult();
        if (atEnd) return false;
        PointRecord record = readPointRecord(file);
        checkIoResult();
        storeRecord(set, state, record, keepThalweg);
    }
    return true;
}

}  // namespace

void openDensifiedFile(TextFile& file, std::string_view path) {
    openForReading(file, path);
    checkIoResult();
    readLine(file);
    skipLine(file);
    checkIoResult();
}

void loadProfileSet(TextFile& file, ProfileSet& set, bool keepThalweg, const RunThreads& threads) {
    LoadState state;
    if (threads.count < 2) {
        loadRecordsInOrder(file, set, keepThalweg, state, SIZE_MAX);
        return;
    }
    const std::size_t chunkBytes = threads.chunkBytesOr(DefaultLoadChunkBytes);
    const std::size_t stretch = chunkBytes / SequentialStretchLineBytes + 1;
    bool noted = false;
    do {
        if (loadPlainRecordsInParallel(file, set, keepThalweg, state, threads.count, chunkBytes) &&
            !noted) {
            notePathOnThreads(threads, "load");
            noted = true;
        }
    } while (loadRecordsInOrder(file, set, keepThalweg, state, stretch));
}

}  // namespace trelvane
