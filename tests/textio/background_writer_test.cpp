#include "textio/background_writer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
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

// A gate that one thread opens and another waits at.
class Gate {
  public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Whichever thread comes first, the caller ends up where the plain flushing
// leaves it: the code of the failure, and in the buffer only the line
// written after the failed buffer. The failed write ends before the next
// buffer is handed over, which raises there; or it starts only after the
// next buffer is queued, which the writer then drops but for its first line.
TEST(BackgroundWriter, AFailedWriteLeavesTheLineAfterItAndItsCode) {
    for (bool writeFailsFirst : {true, false}) {
        SCOPED_TRACE(writeFailsFirst ? "the write fails first" : "the next buffer comes first");
        Gate written;
        Gate nextHanded;
        WriterHooks hooks;
        if (writeFailsFirst) {
            hooks.afterWrite = [&] { written.open(); };
        } else {
            hooks.beforeWrite = [&] { nextHanded.wait(); };
        }
        TextFile file;
        createForWriting(file, "/dev/full");
        std::string message;
        bool raisedAtTheNextBuffer = false;
        {
            BackgroundWriter writer(file, hooks);
            append(file, "first\r\n");
            writer.writeOutBuffer();
            append(file, "next line\r\n");
            append(file, "later\r\n");
            if (writeFailsFirst) written.wait();
            try {
                writer.writeOutBuffer();
                nextHanded.open();
                append(file, "and more\r\n");
                writer.finishWrites();
                message = fileErrorMessage(ioResult);
                ioResult = 0;
            } catch (const RunError& error) {
                nextHanded.open();
                raisedAtTheNextBuffer = true;
                message = error.message;
            }
        }
        EXPECT_EQ(writeFailsFirst, raisedAtTheNextBuffer);
        EXPECT_EQ("Disk full", message);
        EXPECT_EQ("next line\r\n", std::string(file.buffer, file.position));
        file.position = 0;
        closeFile(file);
        ioResult = 0;
    }
}

}  // namespace
}  // namespace trelvane
