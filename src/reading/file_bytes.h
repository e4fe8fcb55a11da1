// Reading a stretch of an open file by position, for readers that work on
// pieces of a file side by side, finding where its records start, and
// counting its lines.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace trelvane {

// Bytes [at, at + n) of the file into out, read again after an interrupted
// read; fewer at its end or on a failure. The bytes read.
std::size_t readAt(int fd, off_t at, std::size_t n, char* out);

// Where the records of a file with a header line start: just past that
// line, which ends within the file's first 64 KB and holds no Ctrl-Z. None
// for any other file, which is left to the run's own reader.
std::optional<off_t> recordsStart(int fd);

// The line feeds among the bytes [at, end).
int64_t lineFeedsIn(const char* at, const char* end);

}  // namespace trelvane
