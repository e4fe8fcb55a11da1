#include "textio/background_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/program_run.h"
#include "textio/run_error.h"

namespace trelvane {
namespace {

void append(TextFile& file, const std::string& text) {
    writeText(file, text);
    ASSERT_EQ(0, ioResult);
}

TEST(BackgroundWriter, WritesTheHandedBuffersInOrder) {
    testing::TempFolder folder;
    std::string path = (folder.path() / "out.txt").string();
    TextFile file;
    createForWriting(file, path);
    std::string expected;
    {
        BackgroundWriter writer(file);
        for (int i = 0; i < 12; ++i) {
            std::string line = "line " + std::to_string(i) + "\r\n";
            append(file, line);
            expected += line;
            if (i % 2 == 1) writer.writeOutBuffer();
        }
        writer.finishWrites();
        EXPECT_EQ(0, ioResult);
    }
    closeFile(file);
    EXPECT_EQ(0, ioResult);
    EXPECT_EQ(expected, folder.read("out.txt"));
}

// Whenever the writer thread meets the failure, the caller ends up where the
// plain flushing leaves it: the code of the failure, and in the buffer only the
// line written after the failed buffer.
TEST(BackgroundWriter, AFailedWriteLeavesTheLineAfterItAndItsCode) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        TextFile file;
        createForWriting(file, "/dev/full");
        std::string message;
        {
            BackgroundWriter writer(file);
            append(file, "first\r\n");
            writer.writeOutBuffer();
            append(file, "next line\r\n");
            append(file, "later\r\n");
            try {
                writer.writeOutBuffer();
                append(file, "and more\r\n");
                writer.finishWrites();
                message = fileErrorMessage(ioResult);
                ioResult = 0;
            } catch (const RunError& error) {
                message = error.message;
            }
        }
        EXPECT_EQ("Disk full", message);
        EXPECT_EQ("next line\r\n", std::string(file.buffer, file.position));
        file.position = 0;
        closeFile(file);
        ioResult = 0;
    }
}

}  // namespace
}  // namespace trelvane
