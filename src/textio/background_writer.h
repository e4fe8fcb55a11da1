// The write(2) calls of a file open for writing, made on a thread of their
// own while the caller fills the file's next buffer.
//
// The calls are those that the file's own flushing makes, of the same pieces
// in the same order: writeOutBuffer hands the full buffer over where the file
// would write it out, and gives the file an empty one. A failed write stops
// every later one. The caller learns of it at the latest at finishWrites, and
// the file is then left as the plain flushing leaves it when the statement
// after the failed write ends: ioResult holds the failure's code, and the
// buffer holds what was written after the failed buffer up to its first line
// end (the line that the statement wrote), nothing later.
//
// Only the owning thread touches the TextFile; the writer thread touches the
// buffers handed to it and nothing else of the run. For the writer's whole
// life the file stays open on the same descriptor and nothing else flushes
// it. After a failure the writer is spent: the failure ends the run.
//
// The error report writes out only the file's current buffer, never the
// buffers queued here. So no trap may fire on the owning thread while
// buffers are queued: the owner keeps its traps masked while a writer lives,
// and calls finishWrites before anything that may raise.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "parallel/worker_pool.h"
#include "textio/text_file.h"

namespace trelvane {

// For tests that force an order of the two threads: run on the writer
// thread just before and just after the write(2) calls of each buffer.
struct WriterHooks {
    std::function<void()> beforeWrite;
    std::function<void()> afterWrite;
};

class BackgroundWriter {
  public:
    explicit BackgroundWriter(TextFile& file, WriterHooks hooks = {});
    // Whether it has its thread; without one, the caller writes the buffers out itself.
    bool started() const { return thread_.workers() == 1; }
    // Waits for the writes handed over; the file keeps its buffer and position.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // In place of writing out the full buffer. When an earlier write has
    // failed, the file is put as described above and the failure raised.
    void writeOutBuffer();
    // Waits until every buffer handed over is written; after a failure the
    // file is put as described above, with ioResult set (the caller checks it).
    void finishWrites();

  private:
    struct HandedBuffer {
        char* bytes;
        std::size_t length;
    };

    void work();
    void writeOut(const HandedBuffer& buffer);
    void takeFailureInto(TextFile& file);
    char* takeFreeBuffer(std::unique_lock<std::mutex>& lock);

    TextFile& file_;
    int fd_;
    const WriterHooks hooks_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<HandedBuffer> queue_;
    std::vector<char*> free_;
    std::vector<char*> owned_;  // every buffer, the file's first one included
    std::size_t writing_ = 0;   // buffers taken from the queue, not yet written
    int failedErrno_ = 0;
    bool failed_ = false;
    bool lineAfterFailureKept_ = false;
    std::string lineAfterFailure_;
    bool stopping_ = false;
    WorkerPool thread_;  // last: it stops before the rest goes
};

}  // namespace trelvane
