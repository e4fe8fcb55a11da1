// Reading a stretch of an open file by position, for readers that work on
// pieces of a file side by side, and counting its lines.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace trelvane {

// Bytes [at, at + n) of the file into out, read again after an interrupted
// read; fewer at its end or on a failure. The bytes read.
std::size_t readAt(int fd, off_t at, std::size_t n, char* out);

// The line feeds among the bytes [at, end).
int64_t lineFeedsIn(const char* at, const char* end);

}  // namespace trelvane
