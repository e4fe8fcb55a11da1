#include "store/parallel_loading.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "pointfiles/point_record.h"
#include "store/densified_loading.h"
#include "support/program_run.h"
#include "support/zero_filled.h"
#include "textio/run_error.h"

namespace trelvane {
namespace {

using testing::TempFolder;
using testing::ZeroFilled;

// ---- Densified text ----------------------------------------------------------

std::string record(int sectionNumber, double x, double y, double station, double z) {
    char line[128];
    std::snprintf(line, sizeof line, "%3d %9.3f %9.3f %9.3f %9.3f\r\n", sectionNumber, x, y,
                  station, z);
    return line;
}

// Sections `from` down to `to`, each of `points` records whose levels fall to
// a lowest one held by two points, so the first of them is the thalweg.
std::string sections(int from, int to, int points) {
    std::string text;
    for (int s = from; s >= to; --s) {
        for (int i = 0; i < points; ++i) {
            int depth = i < points / 2 ? i : points - 1 - i;
            text += record(s, 548000.5 + s * 7.25 + i, 6172000.25 - s * 3 + i * 0.5, i * 1.125,
                           20.0 - depth * 0.375 - s * 0.01);
        }
    }
    return text;
}

const std::string Header = "CS X Y Station Z\r\n";

// ---- Loading and comparing ---------------------------------------------------

struct Outcome {
    std::string error;  // kind and message of the error raised, or empty
    bool atEnd = false;
};

Outcome load(const std::string& path, ProfileSet& set, unsigned threads, std::size_t chunkBytes) {
    TextFile file;
    openDensifiedFile(file, path);
    Outcome outcome;
    try {
        loadProfileSet(file, set, true, RunThreads{threads, chunkBytes, ""});
        outcome.atEnd = atEndOfFile(file);
    } catch (const RunError& error) {
        outcome.error = std::string(error.kind) + ": " + error.message;
    }
    return outcome;
}

bool sameBits(const void* a, const void* b, std::size_t n) {
    return std::memcmp(a, b, n) == 0;
}

// The inputs here use sections 1..12 and, for a run, 2001: every field of
// these sections and of the ones around them, the places beyond pointCount
// that a run wrote included; doubles bit for bit, so that -0.0 and 0.0 differ.
constexpr int32_t ComparedSections = 32;

void expectSameSets(const ProfileSet& expected, const ProfileSet& actual,
                    int32_t sectionsCompared = ComparedSections) {
    ASSERT_EQ(expected.sectionCount, actual.sectionCount);
    for (int32_t s = 1; s <= sectionsCompared; ++s) {
        const SectionProfile& e = expected.section(s);
        const SectionProfile& a = actual.section(s);
        SCOPED_TRACE("section " + std::to_string(s));
        ASSERT_EQ(e.pointCount, a.pointCount);
        ASSERT_TRUE(sameBits(&e.minZ, &a.minZ, sizeof e.minZ));
        ASSERT_TRUE(sameBits(&e.thalweg, &a.thalweg, sizeof e.thalweg));
        const ProfilePoint zero{};
        std::size_t written = 0;
        while (written < MaxPointsPerSection &&
               (!sameBits(&e.points[written], &zero, sizeof zero) ||
                !sameBits(&a.points[written], &zero, sizeof zero))) {
            ++written;
        }
        ASSERT_TRUE(sameBits(e.points, a.points, written * sizeof(ProfilePoint)));
    }
}

// Threads in turn, so that chunk sizes of every kind meet each count.
unsigned threadsFor(std::size_t chunkBytes) {
    const unsigned counts[] = {2, 3, 8};
    return counts[(chunkBytes / 3) % 3];
}

struct Case {
    const char* name;
    std::string body;  // the records after the header
    std::string error;
};

const std::string Plain = sections(12, 1, 9);

const Case Cases[] = {
    {"sections in order", Plain, ""},
    {"a section that comes back, section 0 inside a run",
     sections(5, 5, 4) + sections(4, 4, 3) + record(0, 0, 0, 0, 0) + sections(5, 5, 3) +
         record(0, 0, 0, 0, 0) + sections(5, 5, 3) + sections(3, 1, 8),
     ""},
    {"Ctrl-Z at the start of a line", sections(12, 7, 9) + "\x1a" + sections(6, 1, 9), ""},
    // The Ctrl-Z ends the first line, and what follows it is read as a record.
    {"Ctrl-Z inside a line",
     sections(12, 7, 9) + "  6  548001.000\x1a 6172000.000     0.000    19.000\r\n" +
         sections(6, 1, 9),
     "FileError: Invalid numeric input"},
    {"Ctrl-Z after the last field of a line",
     sections(12, 7, 9) + "  6  548001.000 6172000.000     0.000    19.000\x1a\r\n" +
         sections(6, 1, 9),
     ""},
    {"lone CRs",
     sections(12, 7, 9) + "  6  548001.000\r 6172000.000     0.000    19.000\r\n" +
         "  6  548002.000 6172001.000     1.000    18.000\r" + sections(6, 1, 9),
     ""},
    {"a record over two lines",
     sections(12, 7, 9) + "  6  548001.000 6172000.000\r\n     0.000    19.000\r\n" +
         sections(6, 1, 9),
     ""},
    {"fields the plain reader leaves to the field readers",
     sections(12, 7, 9) + "  6\t1.5E+2 6172000.000 0.000 19.000\r\n" +
         "  6  123456789.125 +6172001.0000000000000001     1.000    18.000\r\n" + sections(6, 1, 9),
     ""},
    {"a field that is not a number",
     sections(12, 7, 9) + "  6  548001,000 6172000.000     0.000    19.000\r\n" + sections(6, 1, 9),
     "FileError: Invalid numeric input"},
    {"a section number beyond the store",
     sections(12, 7, 9) + record(2001, 1, 2, 3, 4) + sections(6, 1, 9),
     "DataError: Section number 2001 is outside 1..2000"},
    {"a negative section number", sections(12, 7, 9) + record(-3, 1, 2, 3, 4) + sections(6, 1, 9),
     "DataError: Section number -3 is outside 1..2000"},
    {"the last record without its line end", Plain.substr(0, Plain.size() - 2), ""},
    {"an empty line and blanks after the last record", Plain + "\r\n   ", ""},
    {"equal lowest levels, negative zero, the lowest level last",
     sections(12, 4, 9) + record(3, 1, 1, 0, 0.0) + record(3, 2, 2, 1, -0.0) +
         record(3, 3, 3, 2, -0.0) + record(3, 4, 4, 3, -0.0004) + record(3, 5, 5, 4, 0.0) +
         sections(2, 2, 9) + record(1, 1, 1, 0, 3.0) + record(1, 2, 2, 1, 2.0) +
         record(1, 3, 3, 2, 1.0),
     ""},
};

struct ChunkSizes {
    std::size_t first, last, step;
};

// Loads the file in order, then on threads with every chunk size of `sizes`,
// and expects the same sets, error and end.
void expectChunkedLoadsAsInOrder(const std::string& path, const std::string& expectedError,
                                 ChunkSizes sizes, int32_t sectionsCompared = ComparedSections) {
    ZeroFilled<ProfileSet> inOrder;
    Outcome expected = load(path, *inOrder, 1, 0);
    EXPECT_EQ(expectedError, expected.error);
    for (std::size_t chunkBytes = sizes.first; chunkBytes <= sizes.last; chunkBytes += sizes.step) {
        SCOPED_TRACE("chunk bytes " + std::to_string(chunkBytes));
        ZeroFilled<ProfileSet> onThreads;
        Outcome actual = load(path, *onThreads, threadsFor(chunkBytes), chunkBytes);
        EXPECT_EQ(expected.error, actual.error);
        EXPECT_EQ(expected.atEnd, actual.atEnd);
        expectSameSets(*inOrder, *onThreads, sectionsCompared);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(ParallelLoading, ChunkEdgesAnywhereLoadAsInOrder) {
    TempFolder folder;
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        folder.write("densified.out", Header + c.body);
        const std::string path = (folder.path() / "densified.out").string();
        // Chunks from below one record to a few records, in steps prime to
        // the record length, put their edges at every byte of the lines
        // around each feature.
        expectChunkedLoadsAsInOrder(path, c.error, {24, 160, 3});
        if (::testing::Test::HasFailure()) return;
    }
}

// A file larger than the file's buffer: the threads take the buffered bytes,
// then read the file from where the buffer ends; chunk edges fall on that
// boundary too, and on every byte around the features behind it.
TEST(ParallelLoading, BeyondTheBufferLoadsAsInOrder) {
    TempFolder folder;
    const std::string front = sections(MaxSections, 1, 11);
    ASSERT_GT(front.size(), std::size_t{1} << 20);
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        folder.write("densified.out", Header + front + c.body);
        const std::string path = (folder.path() / "densified.out").string();
        expectChunkedLoadsAsInOrder(path, c.error, {4000, 4100, 11}, MaxSections);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(ParallelLoading, FullSectionsAndOneRecordTooMany) {
    TempFolder folder;
    std::string full;
    for (int i = 0; i < MaxPointsPerSection; ++i) {
        full += record(2, i * 0.5, 1, i, 10.0 - (i % 977) * 0.001);
    }
    const std::string tail = sections(1, 1, 5);
    const Case cases[] = {
        {"a section of MaxPointsPerSection points", full + tail, ""},
        {"one point more", full + record(2, 1, 1, 1, 1) + tail,
         "DataError: Section 2 has more than 10000 points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("densified.out", Header + c.body);
        const std::string path = (folder.path() / "densified.out").string();
        ZeroFilled<ProfileSet> inOrder;
        Outcome expected = load(path, *inOrder, 1, 0);
        EXPECT_EQ(c.error, expected.error);
        for (std::size_t chunkBytes : {997u, 4096u, 65536u}) {
            SCOPED_TRACE("chunk bytes " + std::to_string(chunkBytes));
            ZeroFilled<ProfileSet> onThreads;
            Outcome actual = load(path, *onThreads, 4, chunkBytes);
            EXPECT_EQ(expected.error, actual.error);
            expectSameSets(*inOrder, *onThreads);
        }
    }
}

// The comparisons above would pass if the threads were never used; these
// pin down when they are and that they stop exactly where the reading in
// order must go on. (A line just before a Ctrl-Z may or may not be taken as
// plain, as the Ctrl-Z lies in its window, so the stop here is a line with an
// exponent.)
TEST(ParallelLoading, TakesPlainRecordsAndStopsAtTheFirstOtherOne) {
    TempFolder folder;
    const std::string before = sections(12, 7, 9);
    const std::string other = "  6 1.5E+2 6172000.000 0.000 19.000\r\n";
    folder.write("densified.out", Header + before + other + sections(6, 1, 9));
    TextFile file;
    openDensifiedFile(file, (folder.path() / "densified.out").string());
    ZeroFilled<ProfileSet> set;
    LoadState state;
    ASSERT_TRUE(loadPlainRecordsInParallel(file, *set, true, state, 3, 100));
    EXPECT_EQ(Header.size() + before.size(), file.position);
    EXPECT_EQ(12, set->sectionCount);
    EXPECT_EQ(9, set->section(7).pointCount);
    EXPECT_EQ(0, set->section(6).pointCount);
    EXPECT_EQ(150.0, readPointRecord(file).point.x);
}

TEST(ParallelLoading, DeclinesWhatItCannotReadAsTheOrderDoes) {
    TempFolder folder;
    folder.write("densified.out", Header + Plain);
    const std::string pipe = (folder.path() / "pipe").string();
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    std::thread writer([&] {
        int fd = ::open(pipe.c_str(), O_WRONLY);
        std::string bytes = Header + Plain;
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()), ::write(fd, bytes.data(), bytes.size()));
        ::close(fd);
    });
    struct Decline {
        const char* name;
        std::string path;
        unsigned threads;
        std::size_t chunkBytes;
    } declines[] = {
        {"one thread", (folder.path() / "densified.out").string(), 1, 64},
        {"fewer than four chunks", (folder.path() / "densified.out").string(), 4, Plain.size() / 3},
        {"a pipe", pipe, 4, 64},
    };
    for (const Decline& d : declines) {
        SCOPED_TRACE(d.name);
        TextFile file;
        openDensifiedFile(file, d.path);
        std::size_t position = file.position;
        ZeroFilled<ProfileSet> set;
        LoadState state;
        EXPECT_FALSE(loadPlainRecordsInParallel(file, *set, true, state, d.threads, d.chunkBytes));
        EXPECT_EQ(position, file.position);
        EXPECT_EQ(0, set->sectionCount);
    }
    writer.join();
}

}  // namespace
}  // namespace trelvane
