/*
 * Writes small configuration files into a temporary folder, reads them with readRunConfig and
 * compares the four values byte for byte. The reader is given no path and finds Trelvane.txt
 * through the working directory, so each test moves into its folder and back again. The output
 * prefix is also followed into RunFiles, where a stray or lost character would change a path.
 */
#include "run/run_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "run/run_files.h"
#include "support/program_run.h"
#include "textio/run_error.h"

namespace trelvane {
namespace {

using testing::TempFolder;

// The prefix is preset to "stale" so that a reader that leaves it alone on an empty file is
// caught. The checks are EXPECT because a fatal ASSERT cannot be used in a function that returns a
// value.
RunConfig readConfigOf(const std::string& bytes) {
    TempFolder folder;
    folder.write("Trelvane.txt", bytes);
    char previous[4096];
    EXPECT_NE(nullptr, ::getcwd(previous, sizeof previous));
    EXPECT_EQ(0, ::chdir(folder.path().c_str()));
    RunConfig config;
    config.inputPrefix = "stale";
    readRunConfig(config);
    EXPECT_EQ(0, ::chdir(previous));
    return config;
}

TEST(RunConfig, TakesTheLinesAsTheyAre) {
    struct Case {
        const char* name;
        std::string bytes;
        RunConfig expected;
        std::string offsetCsv;  // the output prefix joined to the name
    } cases[] = {
        {"CR LF lines",
         "in/\r\nout/\r\ns.txt\r\nd.txt\r\n",
         {"in/", "out/", "s.txt", "d.txt"},
         "out/offset.csv"},
        {"mixed line ends, no final one",
         "in/\nout/\r\ns.txt\nd.txt",
         {"in/", "out/", "s.txt", "d.txt"},
         "out/offset.csv"},
        {"trailing blank kept", "\r\nout \r\ns\r\nd\r\n", {"", "out ", "s", "d"}, "out offset.csv"},
        {"Ctrl-Z at the start of line 3",
         "a\r\nb\r\n\x1arest\r\nignored\r\n",
         {"a", "b", "", "rest"},
         "boffset.csv"},
        {"empty file", "", {"", "", "", ""}, "offset.csv"},
        {"two lines", "a\r\nrun1\r\n", {"a", "run1", "", ""}, "run1offset.csv"},
        {"lone CR dropped", "a\rb\r\nc\r\nd\r\ne\r\n", {"ab", "c", "d", "e"}, "coffset.csv"},
        {"fifth line ignored", "a\nb\nc\nd\nfifth\n", {"a", "b", "c", "d"}, "boffset.csv"},
        {"byte-order mark kept",
         "\xEF\xBB\xBFin/\nb\nc\nd\n",
         {"\xEF\xBB\xBFin/", "b", "c", "d"},
         "boffset.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunConfig config = readConfigOf(c.bytes);
        EXPECT_EQ(c.expected.inputPrefix, config.inputPrefix);
        EXPECT_EQ(c.expected.outputPrefix, config.outputPrefix);
        EXPECT_EQ(c.expected.surveyedFileName, config.surveyedFileName);
        EXPECT_EQ(c.expected.demFileName, config.demFileName);
        EXPECT_EQ(c.offsetCsv, RunFiles(config)[RunFile::offsetCsv]);
    }
}

TEST(RunConfig, MissingFileIsFileNotFound) {
    TempFolder folder;
    char previous[4096];
    ASSERT_NE(nullptr, ::getcwd(previous, sizeof previous));
    ASSERT_EQ(0, ::chdir(folder.path().c_str()));
    RunConfig config;
    std::string message;
    try {
        readRunConfig(config);
    } catch (const RunError& error) {
        message = error.message;
    }
    // Going back comes before the last check and outside the try block, so later tests start in
    // the old directory whether or not the read threw.
    ASSERT_EQ(0, ::chdir(previous));
    EXPECT_EQ("File not found", message);
}

}  // namespace
}  // namespace trelvane
