#include "reading/file_bytes.h"

#include <unistd.h>

#include <cerrno>

namespace trelvane {

std::size_t readAt(int fd, off_t at, std::size_t n, char* out) {
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, out + got, n - got, at + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

}  // namespace trelvane
