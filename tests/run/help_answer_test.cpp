// The run's two answers, --help and --version, and every other command line
// leaving the run as it is, run through the built program.
#include <gtest/gtest.h>

#include "support/program_run.h"

namespace trelvane {
namespace {

using testing::crlfLines;
using testing::ProgramResult;
using testing::runConfig;
using testing::RunOptions;
using testing::TempFolder;

// The configuration names point files and an output folder that are not in the folder, so a run
// that went on to use them could not end with status 0 and an empty error output.
TEST(HelpAnswer, HelpAndVersionPrintTheirTextAndTouchNothing) {
    struct Case {
        const char* argument;
        std::string start;
    } cases[] = {
        {"--help", "Usage: trelvane "},
        {"--version", "trelvane " TRELVANE_VERSION "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        TempFolder folder;
        folder.write("Trelvane.txt", runConfig("", "out/", "s.txt", "d.txt"));
        RunOptions options;
        options.arguments = {c.argument};
        ProgramResult result = runTrelvane(folder, options);
        EXPECT_EQ(0, result.exitStatus);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test; a text that starts otherwise gives npos.
        EXPECT_EQ(0u, result.standardOutput.rfind(c.start, 0)) << result.standardOutput;
        EXPECT_EQ("", result.standardError);
        EXPECT_EQ(std::vector<std::string>{"Trelvane.txt"}, folder.files());
    }
}

// The error report's line 1 holds an address that moves from run to run.
std::string fromLineTwo(const std::string& text) {
    std::size_t end = text.find('\n');
    // Text without a line break comes back whole, so the empty error output of a complete run
    // stays empty.
    return end == std::string::npos ? text : text.substr(end + 1);
}

TEST(HelpAnswer, AnyOtherCommandLineLeavesTheRunAsItIs) {
    const std::string surveyed =
        crlfLines({"CS X Y Station Z", "1 0 0 0 5", "1 10 0 10 1", "1 20 0 20 5"});
    const std::string dem =
        crlfLines({"CS X Y Station Z", "1 0 0 0 5", "1 10 0 10 3", "1 20 0 20 5"});
    // None of these is exactly one argument equal to --help or --version: two answers together, an
    // answer with an extra word, a longer word, and an empty argument, which still counts as one.
    const std::vector<std::vector<std::string>> commandLines = {
        {"--help", "--version"}, {"-h"}, {"--helpx"}, {"out/"}, {"--version", "x"}, {""}};
    for (bool complete : {false, true}) {
        // Each call gets a new folder, so no run finds the outputs of the one before.
        auto run = [&](const std::vector<std::string>& arguments) {
            TempFolder folder;
            if (complete) {
                folder.write("Trelvane.txt", runConfig("", "out/", "s.txt", "d.txt"));
                folder.write("s.txt", surveyed);
                folder.write("d.txt", dem);
                std::filesystem::create_directory(folder.path() / "out");
            }
            RunOptions options;
            options.arguments = arguments;
            ProgramResult result = runTrelvane(folder, options);
            std::vector<std::string> files;
            // Name and contents are joined, so comparing the lists checks both which files exist
            // and their bytes.
            for (const std::string& name : folder.files())
                files.push_back(name + folder.read(name));
            return std::tuple(result.exitStatus, result.standardOutput,
                              fromLineTwo(result.standardError), files);
        };
        auto plain = run({});
        // Pins the plain run itself; otherwise two runs failing alike would pass as equal.
        EXPECT_EQ(complete ? 0 : 1, std::get<0>(plain));
        for (const std::vector<std::string>& arguments : commandLines) {
            SCOPED_TRACE(arguments[0] + (complete ? ", complete run" : ", no configuration"));
            EXPECT_EQ(plain, run(arguments));
        }
    }
}

}  // namespace
}  // namespace trelvane
