// The number readers as the loading uses them: densified records read back
// from a file in the page cache through the text layer's buffer, and the
// record writer of the densifier. Each iteration is one record.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "pointfiles/point_record.h"
#include "textio/number_fields.h"

namespace trelvane {
namespace {

constexpr int RecordCount = 1 << 18;

// A temporary file, removed when the benchmarks end.
struct TemporaryFile {
    std::string path = "/tmp/trelvane-bench-records-" + std::to_string(::getpid()) + ".out";
    ~TemporaryFile() { std::remove(path.c_str()); }
};

// Densified records of sections of 500 points a metre or two apart, as the
// densifier writes them.
std::string densifiedFile() {
    static const TemporaryFile temporary;
    const std::string& path = temporary.path;
    TextFile file;
    createForWriting(file, path);
    writeText(file, "CS X Y Station Z");
    endLine(file);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> step(0.5, 2.0);
    PointRecordMemos memos;
    ProfilePoint p{512345.678, 6123456.789, 0.0, 101.25};
    for (int i = 0; i < RecordCount; ++i) {
        if (i % 500 == 0) p = ProfilePoint{p.x + 40.0, p.y + 25.0, 0.0, 101.25};
        ProfilePoint q{p.x + step(random) * 0.8, p.y + step(random) * 0.6, p.station + step(random),
                       p.z + (step(random) - 1.25) * 0.4};
        writePointRecord(file, 2000 - i / 500, p, memos);
        p = q;
    }
    closeFile(file);
    checkIoResult();
    return path;
}

// The densified file open behind its header, opened anew after `reads` reads.
struct DensifiedReader {
    std::string path = densifiedFile();
    TextFile file;
    int left = 0;

    TextFile& next(int reads) {
        if (left == 0) {
            openForReading(file, path);
            skipLine(file);
            left = reads;
        }
        --left;
        return file;
    }
};

void readBackRecords(benchmark::State& state) {
    DensifiedReader reader;
    double sum = 0;
    for (auto _ : state) {
        PointRecord record = readPointRecord(reader.next(RecordCount));
        sum += record.point.z;
    }
    checkIoResult();
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readBackRecords)->Name("readPointRecord, a densified record from a buffered file");

void readRealTokens(benchmark::State& state) {
    DensifiedReader reader;
    double sum = 0;
    for (auto _ : state) sum += readReal(reader.next(RecordCount * 5 - 1));
    checkIoResult();
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readRealTokens)->Name("readReal, one token of a densified file");

void writeRecords(benchmark::State& state) {
    std::string path = "/dev/null";
    TextFile file;
    createForWriting(file, path);
    PointRecordMemos memos;
    ProfilePoint p{512345.678, 6123456.789, 12.345, 101.25};
    for (auto _ : state) {
        writePointRecord(file, 12, p, memos);
        p.station += 0.05;
    }
    closeFile(file);
    checkIoResult();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(writeRecords)->Name("writePointRecord, a densified record into the buffer");

}  // namespace
}  // namespace trelvane
