#include "pointfiles/densify_chunks.h"

#include <fenv.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <vector>

#include "support/program_run.h"

namespace trelvane {
namespace {

using testing::TempFolder;

// Records of a few sections, with six-digit eastings and values near ties.
std::vector<PointRecord> someRecords(int count) {
    std::mt19937 random(42);
    std::vector<PointRecord> records;
    for (int i = 0; i < count; ++i) {
        int section = 40 - i / 7;
        records.push_back(
            {section,
             {548000.0 + i * 0.01, 617000.5 + static_cast<double>(random() % 1000) * 0.001,
              (i % 7) * 2.5, 19.0 + static_cast<double>(random() % 200) * 0.01}});
    }
    return records;
}

std::size_t sizeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

TEST(DensifyChunks, ComposedChunkIsTheRecordByRecordOutput) {
    std::vector<PointRecord> records = someRecords(30);
    // Two overflowing segments: the flags stay in the chunk, the text is composed all the same.
    records[10].point.x = 1e308;
    records[11].point.x = -1e308;
    TempFolder folder;
    std::string path = (folder.path() / "plain.txt").string();
    TextFile plain;
    createForWriting(plain, path);
    PointRecordMemos memos;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        writeStepsChecked(plain, records[i], records[i + 1], memos);
    }
    writeRecordChecked(plain, records.back(), memos);
    closeFile(plain);

    DensifyChunk chunk;
    chunk.records = records.data();
    chunk.items = records.size() - 1;
    chunk.endsFile = true;
    prepareChunkText(chunk);
    composeChunk(chunk);
    EXPECT_EQ(folder.read("plain.txt"), std::string(chunk.text.get(), chunk.length));
    EXPECT_EQ(FE_OVERFLOW, chunk.raisedExceptions & FE_OVERFLOW);
    EXPECT_EQ(0, fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT & ~FE_UNDERFLOW));
}

// Copied in pieces of whole segments, as the composers make them, the
// composed records reach the file at the same moments as when the plain
// writer writes them record by record: after each piece the file has the size
// it has after the same segments. Headers of 1 to 47 bytes put the end of the
// buffer at every place of a record.
TEST(DensifyChunks, AppendedPiecesAreWrittenOutBeforeTheSameRecords) {
    std::vector<PointRecord> records = someRecords(2400);  // about 2.2 MB densified
    std::mt19937 random(7);
    std::vector<char> text(20 * MaxStepBytes);
    for (std::size_t header = 1; header <= 47; ++header) {
        SCOPED_TRACE(header);
        TempFolder folder;
        std::string plainPath = (folder.path() / "plain.txt").string();
        std::string piecesPath = (folder.path() / "pieces.txt").string();
        TextFile plain;
        TextFile pieces;
        createForWriting(plain, plainPath);
        createForWriting(pieces, piecesPath);
        writeText(plain, std::string(header - 1, 'h') + "\n");
        writeText(pieces, std::string(header - 1, 'h') + "\n");
        PointRecordMemos plainMemos;
        PointRecordMemos composedMemos;
        for (std::size_t from = 0, to = 0; from + 1 < records.size(); from = to) {
            to = std::min(from + 1 + random() % 20, records.size() - 1);
            std::size_t length = 0;
            for (std::size_t i = from; i < to; ++i) {
                writeStepsChecked(plain, records[i], records[i + 1], plainMemos);
                length +=
                    formatSteps(records[i], records[i + 1], text.data() + length, composedMemos);
            }
            appendComposedRecords(pieces, text.data(), length, nullptr);
            ASSERT_EQ(sizeOf(plainPath), sizeOf(piecesPath)) << "segments " << from << ".." << to;
        }
        ASSERT_GT(sizeOf(plainPath), 0u);  // written out once at least
        closeFile(plain);
        closeFile(pieces);
        EXPECT_EQ(0, ioResult);
        EXPECT_TRUE(folder.read("plain.txt") == folder.read("pieces.txt"));
    }
}

}  // namespace
}  // namespace trelvane
