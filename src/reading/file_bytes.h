// Reading a stretch of an open file by position, for readers that work on
// pieces of a file side by side.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace trelvane {

// Bytes [at, at + n) of the file into out, read again after an interrupted
// read; fewer at its end or on a failure. The bytes read.
std::size_t readAt(int fd, off_t at, std::size_t n, char* out);

}  // namespace trelvane
