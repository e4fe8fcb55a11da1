#include "textio/background_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace trelvane {

namespace {

// Enough that the writer thread always has the next buffer queued while the
// owning thread fills one.
constexpr std::size_t MaxBuffers = 4;

std::size_t firstLineLength(const char* bytes, std::size_t length) {
    const void* lineFeed = std::memchr(bytes, '\n', length);
    if (lineFeed == nullptr) return length;
    return static_cast<std::size_t>(static_cast<const char*>(lineFeed) - bytes) + 1;
}

}  // namespace

BackgroundWriter::BackgroundWriter(TextFile& file, WriterHooks hooks)
    : file_(file),
      fd_(file.fd),
      hooks_(std::move(hooks)),
      owned_{file.buffer},
      thread_(1, "writing") {
    if (started()) thread_.submit([this] { work(); });
}

BackgroundWriter::~BackgroundWriter() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return queue_.empty() && writing_ == 0; });
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.waitForJobs();
    for (char* buffer : owned_) {
        if (buffer != file_.buffer) std::free(buffer);
    }
}

// A buffer for the file: a free one, a new one while fewer than MaxBuffers
// exist, else the next one the writer gives back.
char* BackgroundWriter::takeFreeBuffer(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return !free_.empty() || owned_.size() < MaxBuffers; });
    if (!free_.empty()) {
        char* buffer = free_.back();
        free_.pop_back();
        return buffer;
    }
    auto* buffer = static_cast<char*>(std::aligned_alloc(TextBufferAlignment, TextBufferSize));
    if (buffer == nullptr) throw std::bad_alloc();
    owned_.push_back(buffer);
    return buffer;
}

void BackgroundWriter::writeOutBuffer() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (failed_) {
        lock.unlock();
        finishWrites();
        checkIoResult();
        return;
    }
    char* next = takeFreeBuffer(lock);
    queue_.push_back({file_.buffer, file_.position});
    file_.buffer = next;
    file_.position = 0;
    lock.unlock();
    changed_.notify_all();
}

void BackgroundWriter::finishWrites() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && writing_ == 0; });
    if (failed_) takeFailureInto(file_);
}

// The plain flushing drops what it could not write and goes on with the next
// line in an empty buffer; the statement's check then raises.
void BackgroundWriter::takeFailureInto(TextFile& file) {
    if (lineAfterFailureKept_) {
        std::memcpy(file.buffer, lineAfterFailure_.data(), lineAfterFailure_.size());
        file.position = lineAfterFailure_.size();
    } else {
        file.position = firstLineLength(file.buffer, file.position);
    }
    ioResult = ioCodeFromErrno(failedErrno_, file.path);
}

// The loop of the file's own flushing.
void BackgroundWriter::writeOut(const HandedBuffer& buffer) {
    std::size_t written = 0;
    while (written < buffer.length) {
        ssize_t n = ::write(fd_, buffer.bytes + written, buffer.length - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            failedErrno_ = errno;
            failed_ = true;
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

void BackgroundWriter::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        HandedBuffer buffer = queue_.front();
        queue_.pop_front();
        if (failed_) {
            // Never written: of it, only the line after the failure stays.
            if (!lineAfterFailureKept_) {
                lineAfterFailure_.assign(buffer.bytes,
                                         firstLineLength(buffer.bytes, buffer.length));
                lineAfterFailureKept_ = true;
            }
        } else {
            ++writing_;
            lock.unlock();
            if (hooks_.beforeWrite) hooks_.beforeWrite();
            writeOut(buffer);
            if (hooks_.afterWrite) hooks_.afterWrite();
            lock.lock();
            --writing_;
        }
        free_.push_back(buffer.bytes);
        changed_.notify_all();
    }
}

}  // namespace trelvane
