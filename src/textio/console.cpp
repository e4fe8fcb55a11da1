/*
 * Gathers console bytes in one static buffer and hands them to write(2) when the next piece would
 * not fit, after each line on a terminal, and before a pause. Until startConsole has run, output
 * is treated as not going to a terminal, so lines stay buffered.
 */
#include "textio/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/text_file.h"

namespace trelvane {

namespace {

constexpr std::size_t ConsoleBufferSize = 1 << 16;

char pending[ConsoleBufferSize];
std::size_t pendingLength = 0;
bool toTerminal = false;

// false after a failure, with errno set
bool writeAll(const char* bytes, std::size_t n) {
    while (n > 0) {
        ssize_t written = ::write(STDOUT_FILENO, bytes, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        n -= static_cast<std::size_t>(written);
    }
    return true;
}

void append(const char* bytes, std::size_t n) {
    // Flushing first keeps the order, also for a piece too large to buffer, which is written
    // directly. With 65530 bytes pending, a 10-byte piece empties the buffer first.
    if (pendingLength + n > ConsoleBufferSize) flushConsole();
    if (n > ConsoleBufferSize) {
        if (!writeAll(bytes, n)) ioResult = ioCodeFromErrno(errno, "");
        return;
    }
    std::memcpy(pending + pendingLength, bytes, n);
    pendingLength += n;
}

}  // namespace

void startConsole() {
    toTerminal = ::isatty(STDOUT_FILENO) == 1;
}

void writeConsoleLine(std::string_view text) {
    append(text.data(), text.size());
    append("\r\n", 2);
    if (toTerminal) flushConsole();
}

void flushConsole() {
    std::size_t n = pendingLength;
    // Reset before the write, so bytes that fail are dropped and not sent again by the next flush.
    pendingLength = 0;
    if (!writeAll(pending, n)) ioResult = ioCodeFromErrno(errno, "");
}

void flushConsoleForReport() {
    std::size_t n = pendingLength;
    pendingLength = 0;
    writeAll(pending, n);
}

void pauseForEnter() {
    // The prompt must be visible before the run waits, also through a pipe.
    flushConsole();
    for (;;) {
        char c;
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ioResult = ioCodeFromErrno(errno, "");
        // Testing n first keeps c from being read unset at end of input or after an error.
        if (n <= 0 || c == '\n') return;
    }
}

}  // namespace trelvane
