// Which inputs the densifier may densify on several threads; everything else
// takes the record-by-record loop. What the parallel way writes is compared
// with that loop over the built program (tests/run/parallel_run_test.cpp).
#include "pointfiles/parallel_densifier.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/program_run.h"

namespace trelvane {
namespace {

using testing::TempFolder;

TEST(ParallelDensifier, TakesOnlyRegularInputsOfTheirOwnThatMakeTwoChunks) {
    // 1000 bytes of input give about 20000 densified bytes: two chunks of 10000.
    const std::string Input = "h\r\n" + std::string(997, ' ');
    const auto openOwnFiles = [](const TempFolder& f, TextFile& in, TextFile& out) {
        openForReading(in, (f.path() / "in.txt").string());
        createForWriting(out, (f.path() / "out.txt").string());
    };
    struct Case {
        const char* name;
        unsigned threads;
        std::size_t chunkBytes;
        std::function<void(const TempFolder&, TextFile& input, TextFile& output)> open;
        bool parallel;
    } cases[] = {
        {"a regular file of its own", 4, 10000, openOwnFiles, true},
        {"one thread", 1, 10000, openOwnFiles, false},
        {"less than two chunks", 4, 10001, openOwnFiles, false},
        {"standard input", 4, 1,
         [](const TempFolder& f, TextFile& in, TextFile& out) {
             openForReading(in, "");
             createForWriting(out, (f.path() / "out.txt").string());
         },
         false},
        {"a device", 4, 1,
         [](const TempFolder& f, TextFile& in, TextFile& out) {
             openForReading(in, "/dev/zero");
             createForWriting(out, (f.path() / "out.txt").string());
         },
         false},
        // Reading a file while it is written depends on when each read happens.
        {"the output file itself, under another name", 4, 1,
         [](const TempFolder& f, TextFile& in, TextFile& out) {
             std::filesystem::create_hard_link(f.path() / "in.txt", f.path() / "link.txt");
             openForReading(in, (f.path() / "in.txt").string());
             createForWriting(out, (f.path() / "link.txt").string());
             f.write("in.txt", "h\r\n" + std::string(997, ' '));  // emptied by the creation
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("in.txt", Input);
        TextFile input;
        TextFile output;
        c.open(folder, input, output);
        ASSERT_EQ(0, ioResult);
        EXPECT_EQ(c.parallel, mayDensifyInParallel(input, output, {c.threads, c.chunkBytes}));
        closeFile(output);
        closeFile(input);
        ioResult = 0;
    }
}

}  // namespace
}  // namespace trelvane
