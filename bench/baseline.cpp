// The file work of a trelvane run done with the plainest fast tools of the
// standard library, as a yardstick for the program's own text layer: read the
// two input point files, write their densified copies, read those back into
// memory. Nothing of trelvane's code is used, and nothing is computed from the
// points beyond a checksum that keeps the reading from being optimised away.
//
// The densified records have trelvane's layout: the section number in 3
// characters, then x, y, station and z, each behind one blank, with three
// decimals in 9 characters (wider when needed), CR LF. Values are rounded by
// std::to_chars, which rounds the exact binary value; trelvane's own rounding
// can differ from it in the last digit of values that lie next to a tie.
//
// usage: baseline WORKDIR [SURVEYED DEM]
//   reads WORKDIR/SURVEYED and WORKDIR/DEM (default surveyed.txt and dem.txt),
//   writes WORKDIR/SURVEYED_interpolated.out and WORKDIR/DEM_interpolated.out.
//
// Builds on its own: g++ -std=c++20 -O2 -ffp-contract=off -o baseline baseline.cpp

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::size_t BufferSize = 1 << 20;
// Every record line is far shorter than this, so a line is whole in the buffer
// whenever this much is left or the file has ended.
constexpr std::size_t MaxLine = 256;
constexpr int DensifySteps = 20;

struct Point {
    double x, y, station, z;
};

[[noreturn]] void fail(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

class Reader {
  public:
    explicit Reader(const std::string& path)
        : path_(path), fd_(::open(path.c_str(), O_RDONLY)), buf_(new char[BufferSize]) {
        if (fd_ < 0) fail(path_);
    }
    ~Reader() { ::close(fd_); }

    // The line up to its end, without the CR LF or LF.
    std::string readLine() {
        std::string line;
        refill();
        while (pos_ < end_) {
            const char c = buf_[pos_++];
            if (c == '\n') break;
            line += c;
            if (pos_ == end_) refill();
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }

    // Reads one record: an integer and four reals, then skips the rest of the
    // line. Returns false at the end of the file.
    bool readRecord(int& section, Point& p) {
        refill();
        skipBlanks();
        if (pos_ == end_) return false;
        section = number<int>();
        p.x = number<double>();
        p.y = number<double>();
        p.station = number<double>();
        p.z = number<double>();
        while (pos_ < end_ && buf_[pos_++] != '\n') {
        }
        return true;
    }

  private:
    void refill() {
        if (eof_ || end_ - pos_ >= MaxLine) return;
        std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
        while (!eof_ && end_ < BufferSize) {
            ssize_t n = ::read(fd_, buf_.get() + end_, BufferSize - end_);
            if (n < 0) fail(path_);
            if (n == 0) eof_ = true;
            end_ += static_cast<std::size_t>(n);
        }
    }

    void skipBlanks() {
        while (pos_ < end_ && static_cast<unsigned char>(buf_[pos_]) <= ' ') ++pos_;
    }

    template <typename T>
    T number() {
        skipBlanks();
        T value{};
        auto [next, ec] = std::from_chars(buf_.get() + pos_, buf_.get() + end_, value);
        if (ec != std::errc()) {
            std::fprintf(stderr, "%s: not a number\n", path_.c_str());
            std::exit(1);
        }
        pos_ = static_cast<std::size_t>(next - buf_.get());
        return value;
    }

    std::string path_;
    int fd_;
    std::unique_ptr<char[]> buf_;
    std::size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
};

class Writer {
  public:
    explicit Writer(const std::string& path)
        : path_(path),
          fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)),
          buf_(new char[BufferSize]) {
        if (fd_ < 0) fail(path_);
    }
    ~Writer() {
        flush();
        if (::close(fd_) != 0) fail(path_);
    }

    void writeLine(const char* text, std::size_t length) {
        room(length + 2);
        std::memcpy(buf_.get() + len_, text, length);
        len_ += length;
        endLine();
    }

    void writeRecord(int section, const Point& p) {
        room(MaxLine);
        char digits[32];
        auto r = std::to_chars(digits, digits + sizeof digits, section);
        field(digits, r.ptr, 3);
        for (double v : {p.x, p.y, p.station, p.z}) {
            buf_[len_++] = ' ';
            r = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 3);
            field(digits, r.ptr, 9);
        }
        endLine();
    }

  private:
    void field(const char* begin, const char* end, std::size_t width) {
        auto length = static_cast<std::size_t>(end - begin);
        for (; length < width; --width) buf_[len_++] = ' ';
        std::memcpy(buf_.get() + len_, begin, length);
        len_ += length;
    }

    void endLine() {
        buf_[len_++] = '\r';
        buf_[len_++] = '\n';
    }

    void room(std::size_t n) {
        if (BufferSize - len_ < n) flush();
    }

    void flush() {
        for (std::size_t done = 0; done < len_;) {
            ssize_t n = ::write(fd_, buf_.get() + done, len_ - done);
            if (n < 0) fail(path_);
            done += static_cast<std::size_t>(n);
        }
        len_ = 0;
    }

    std::string path_;
    int fd_;
    std::unique_ptr<char[]> buf_;
    std::size_t len_ = 0;
};

struct Counts {
    long long inputRecords = 0, densifiedRecords = 0;
};

// Every segment of a section gives 20 records from its start toward its end;
// the last point of a section follows once.
Counts densify(const std::string& inputPath, const std::string& outputPath) {
    Reader in(inputPath);
    Writer out(outputPath);
    const std::string header = in.readLine();
    out.writeLine(header.data(), header.size());
    Counts counts;
    int prevSection = 0, section = 0;
    Point prev{}, cur{};
    if (!in.readRecord(prevSection, prev)) return counts;
    counts.inputRecords = 1;
    while (in.readRecord(section, cur)) {
        ++counts.inputRecords;
        if (section == prevSection) {
            const Point delta{cur.x - prev.x, cur.y - prev.y, cur.station - prev.station,
                              cur.z - prev.z};
            for (int k = 1; k <= DensifySteps; ++k) {
                const double step = k - 1;
                out.writeRecord(prevSection, {prev.x + (delta.x * step) / DensifySteps,
                                              prev.y + (delta.y * step) / DensifySteps,
                                              prev.station + (delta.station * step) / DensifySteps,
                                              prev.z + (delta.z * step) / DensifySteps});
            }
            counts.densifiedRecords += DensifySteps;
        } else {
            out.writeRecord(prevSection, prev);
            ++counts.densifiedRecords;
        }
        prevSection = section;
        prev = cur;
    }
    out.writeRecord(prevSection, prev);
    ++counts.densifiedRecords;
    return counts;
}

struct Loaded {
    long long records = 0, sections = 0;
    double checksum = 0;
};

// Reads a densified file back into the given array, which has room for
// capacity points.
Loaded load(const std::string& path, Point* points, long long capacity) {
    Reader in(path);
    in.readLine();
    Loaded loaded;
    int section = 0, prevSection = 0;
    Point p{};
    while (loaded.records < capacity && in.readRecord(section, p)) {
        points[loaded.records++] = p;
        if (section != prevSection) ++loaded.sections;
        prevSection = section;
    }
    for (long long i = 0; i < loaded.records; ++i)
        loaded.checksum += points[i].x + points[i].y + points[i].station + points[i].z;
    return loaded;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: baseline WORKDIR [SURVEYED DEM]\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const char* names[2] = {argc == 4 ? argv[2] : "surveyed.txt", argc == 4 ? argv[3] : "dem.txt"};
    const char* outputs[2] = {"SURVEYED_interpolated.out", "DEM_interpolated.out"};
    const char* labels[2] = {"surveyed", "dem"};

    Counts counts[2];
    double densifySeconds[2];
    for (int f = 0; f < 2; ++f) {
        const auto start = std::chrono::steady_clock::now();
        counts[f] = densify(dir + names[f], dir + outputs[f]);
        densifySeconds[f] = secondsSince(start);
    }
    // Both sets stay in memory together, as in a run. new[] of a trivial type
    // leaves the memory untouched until the loading writes it.
    std::unique_ptr<Point[]> sets[2];
    for (int f = 0; f < 2; ++f) sets[f].reset(new Point[counts[f].densifiedRecords]);
    for (int f = 0; f < 2; ++f) {
        const auto start = std::chrono::steady_clock::now();
        const Loaded loaded = load(dir + outputs[f], sets[f].get(), counts[f].densifiedRecords);
        const double loadSeconds = secondsSince(start);
        std::printf(
            "%-8s %lld records in, %lld densified, %lld read back in %lld sections, "
            "checksum %.6e; densify %.3f s, read back %.3f s\n",
            labels[f], counts[f].inputRecords, counts[f].densifiedRecords, loaded.records,
            loaded.sections, loaded.checksum, densifySeconds[f], loadSeconds);
        if (loaded.records != counts[f].densifiedRecords) {
            std::fprintf(stderr, "%s: read back %lld of %lld records\n", outputs[f], loaded.records,
                         counts[f].densifiedRecords);
            return 1;
        }
    }
    return 0;
}
