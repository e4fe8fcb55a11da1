// The physical floor of a trelvane run's file work: writing two files of the
// sizes of the run's densified files with large plain write(2) calls, over
// the files of those names that a previous run left (or fresh, when there are
// none), then reading both back with large read(2) calls. No text is made or
// converted; the bytes are one densified-looking line repeated.
//
// usage: io_floor WORKDIR SURVEYED_BYTES DEM_BYTES
//   writes and reads back WORKDIR/SURVEYED_interpolated.out and
//   WORKDIR/DEM_interpolated.out.
//
// Builds on its own: g++ -std=c++20 -O2 -o io_floor io_floor.cpp

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t BlockSize = std::size_t{1} << 20;
constexpr std::size_t PageSize = 4096;
const char Line[] = "  1 548654.835 6172843.391     0.000    19.859\r\n";

[[noreturn]] void fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

void writeFile(const std::string& path, std::size_t bytes, const char* block) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) fail(path);
    for (std::size_t done = 0; done < bytes;) {
        std::size_t n = bytes - done < BlockSize ? bytes - done : BlockSize;
        ssize_t written = ::write(fd, block, n);
        if (written <= 0) fail(path);
        done += static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0) fail(path);
}

std::size_t readFile(const std::string& path, char* block) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(path);
    std::size_t total = 0;
    for (;;) {
        ssize_t n = ::read(fd, block, BlockSize);
        if (n < 0) fail(path);
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: io_floor WORKDIR SURVEYED_BYTES DEM_BYTES\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const std::string paths[2] = {folder + "SURVEYED_interpolated.out",
                                  folder + "DEM_interpolated.out"};
    const std::size_t sizes[2] = {std::strtoull(argv[2], nullptr, 10),
                                  std::strtoull(argv[3], nullptr, 10)};
    // Page-aligned like trelvane's own file buffers.
    auto* block = static_cast<char*>(std::aligned_alloc(PageSize, BlockSize));
    if (block == nullptr) fail("buffer");
    for (std::size_t i = 0; i < BlockSize; ++i) block[i] = Line[i % (sizeof Line - 1)];
    for (int f = 0; f < 2; ++f) writeFile(paths[f], sizes[f], block);
    for (int f = 0; f < 2; ++f) {
        if (readFile(paths[f], block) != sizes[f]) {
            std::fprintf(stderr, "%s: read back a different size\n", paths[f].c_str());
            return 1;
        }
    }
    std::free(block);
    return 0;
}
