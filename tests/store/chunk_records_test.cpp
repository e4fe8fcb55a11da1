/*
 * Reads single chunks of a text with readChunkRecords and checks where the first line starts,
 * where reading stopped, whether the chunk was finished, and which records came out. Most cases
 * turn on positions, so the lines have a fixed length and the expected offsets are multiples of
 * it. A second test covers copyUnreadBytes, which joins bytes still in a buffer with those that
 * follow in the file.
 */
#include "store/chunk_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"

namespace trelvane {
namespace {

// 21 bytes.
const std::string Line = "  7 1.5 2.5 3.5 4.5\r\n";

std::string lines(int count, const std::string& line = Line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

// With descriptor -1 and the total equal to the buffer's size, there is no file to go on into.
UnreadBytes inMemory(const std::string& text) {
    return UnreadBytes{text.data(), text.size(), -1, 0, text.size()};
}

// An incomplete chunk ends at the first line it did not take. Each run counts the records of one
// section number in succession.
struct Expected {
    std::size_t start;
    std::size_t end;
    bool complete;
    std::vector<SectionRun> runs;
};

// Twenty lines of 21 bytes (420 bytes) in chunks of 100 unless a case says
// otherwise: a line belongs to the chunk that it starts in.
TEST(ChunkRecords, TheLinesThatStartInTheChunkAndWhereReadingStopped) {
    // Chunk 1 of 100 bytes covers 100 to 199. The line at 84 began in chunk 0, so reading starts
    // at 105, takes the five lines up to 189 and ends at 210, the first line start past the edge.
    const std::string twenty = lines(20);
    // The section changes at byte 147, so chunk 1 gets two records of section 7 and three of
    // section 8.
    const std::string sections7And8 = lines(7) + lines(13, "  8 1.5 2.5 3.5 4.5\r\n");
    struct Case {
        const char* name;
        std::string text;
        std::size_t chunkBytes;
        std::size_t k;
        Expected expected;
    } cases[] = {
        {"the first chunk", twenty, 100, 0, {0, 105, true, {{7, 5}}}},
        {"an edge inside a line: the line goes to the chunk it starts in",
         twenty,
         100,
         1,
         {105, 210, true, {{7, 5}}}},
        {"an edge just after a line feed", twenty, 105, 1, {105, 210, true, {{7, 5}}}},
        {"an edge just before a line feed", twenty, 104, 1, {105, 210, true, {{7, 5}}}},
        {"the last lines, fewer bytes behind them than the line reader looks ahead",
         twenty,
         100,
         3,
         {315, 357, false, {{7, 2}}}},
        {"a last chunk that no line starts in", twenty, 100, 4, {420, 420, true, {}}},
        {"a change of section number", sections7And8, 100, 1, {105, 210, true, {{7, 2}, {8, 3}}}},
        {"records of section 0 are read and left out",
         lines(2) + lines(3, "  0 1.5 2.5 3.5 4.5\r\n") + lines(15),
         200,
         0,
         {0, 210, true, {{7, 7}}}},
        // The line reader looks at the bytes after a line too.
        {"a Ctrl-Z behind the first line",
         lines(7) + "\x1a" + lines(13),
         100,
         1,
         {105, 105, false, {}}},
        {"a Ctrl-Z where the chunk starts",
         lines(5) + "\x1a" + lines(15),
         100,
         1,
         {105, 105, false, {}}},
        {"a line that is not plain",
         lines(7) + "  7 1,5 2.5 3.5 4.5\r\n" + lines(12),
         100,
         1,
         {105, 147, false, {{7, 2}}}},
        {"a section number beyond the store",
         lines(7) + " 2001 1.5 2.5 3.5 4.5\r\n" + lines(12),
         100,
         1,
         {105, 147, false, {{7, 2}}}},
        {"a chunk that starts inside a line longer than the edge search",
         lines(1) + std::string(5000, ' ') + "\r\n" + lines(400),
         100,
         1,
         {NoPosition, NoPosition, false, {}}},
        {"a chunk whose closing line start lies beyond the edge search",
         lines(4) + std::string(5000, ' ') + "\r\n" + lines(400),
         100,
         0,
         {0, 0, false, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChunkRecords chunk;
        ASSERT_TRUE(chunk.allocate(c.chunkBytes));
        // A new layout for each case keeps anything one text leaves in it from reaching the next.
        NumberLineLayout layout;
        readChunkRecords(inMemory(c.text), c.k, c.chunkBytes, chunk, layout);
        EXPECT_EQ(c.expected.start, chunk.start);
        EXPECT_EQ(c.expected.end, chunk.end);
        EXPECT_EQ(c.expected.complete, chunk.complete);
        std::size_t records = 0;
        // The lengths must agree before the loop indexes both lists.
        ASSERT_EQ(c.expected.runs.size(), chunk.runs.size());
        for (std::size_t r = 0; r < chunk.runs.size(); ++r) {
            EXPECT_EQ(c.expected.runs[r].sectionNumber, chunk.runs[r].sectionNumber) << "run " << r;
            EXPECT_EQ(c.expected.runs[r].records, chunk.runs[r].records) << "run " << r;
            records += chunk.runs[r].records;
        }
        // The points must number as many as the runs say, so a record of section 0 may not leave a
        // point behind either.
        ASSERT_EQ(records, chunk.count);
        for (std::size_t i = 0; i < chunk.count; ++i) {
            EXPECT_EQ(1.5, chunk.points[i].x);
            EXPECT_EQ(4.5, chunk.points[i].z);
        }
    }
}

// The unread bytes run on from the file's buffer into the file itself, from
// the offset where the buffer's bytes came from.
TEST(ChunkRecords, UnreadBytesGoOnFromTheBufferIntoTheFile) {
    testing::TempFolder folder;
    folder.write("f.txt", "..defg");
    TextFile file;
    openForReading(file, (folder.path() / "f.txt").string());
    ASSERT_EQ(0, ioResult);
    const std::string buffered = "abc";
    // The three buffered bytes are followed by the file from offset 2, past the two dots: "abc"
    // and "defg" make the total of 7.
    UnreadBytes unread{buffered.data(), buffered.size(), file.fd, 2, 7};
    char out[8] = {};
    // Position 1 for five bytes takes "bc" from the buffer and "def" from the file.
    EXPECT_EQ(5u, copyUnreadBytes(unread, 1, 5, out));
    EXPECT_EQ("bcdef", std::string(out, 5));
    // Position 5 lies two bytes past the buffer, at file offset 4, where only two of the four
    // bytes asked for are left.
    EXPECT_EQ(2u, copyUnreadBytes(unread, 5, 4, out));  // the file ends sooner
    EXPECT_EQ("fg", std::string(out, 2));
    closeFile(file);
}

}  // namespace
}  // namespace trelvane
