// The records a point file gives when densified, counted without writing
// them: the same number as the densifier writes, for every form of input
// that the run's reader takes.
#include "reading/run_completeness.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pointfiles/densifier.h"
#include "support/program_run.h"
#include "textio/run_error.h"
#include "textio/text_file.h"

namespace trelvane {
namespace {

using testing::TempFolder;

// The densifier itself gives the expected number: each input is densified to a file, the lines of
// that file are counted, and the counting function must reach the same figure from the input
// alone. A change to the densifier's rules thus needs no new numbers here, but it does need the
// same change in the counting.
TEST(DensifiedRecordCount, IsWhatTheDensifierWrites) {
    struct Case {
        const char* name;
        std::string input;
    } cases[] = {
        {"one section of three points",
         "CS X Y Station Z\r\n1 0 0 0 5\r\n1 1 0 1 4\r\n1 2 0 2 5\r\n"},
        {"sections of 1, 2 and 3 points",
         "h\n3 0 0 0 1\n2 0 0 0 1\n2 1 0 1 1\n1 0 0 0 1\n1 1 0 1 1\n1 2 0 2 1\n"},
        {"a record split over lines, tabs, no line end at the end",
         "h\r\n2 0 0\r\n 0 5\r\n2\t1\t0\t1\t4 extra text\r\n1 0 0 0 5\r\n1 3 0 3 5"},
        {"one record alone", "CS X Y Station Z\n1 0 0 0 5\n"},
        {"a section number that comes back", "h\n1 0 0 0 1\n2 0 0 0 1\n1 0 0 0 1\n1 1 0 1 1\n"},
        {"sections of aligned columns, as prepared",
         "CS X Y Station Z\r\n"
         "  3  100.000   0.000   0.000     5.000\r\n  3  101.000   0.000   1.000     1.000\r\n"
         "  2  100.000  10.000   0.000     5.000\r\n"
         "  1  100.000  20.000   0.000     5.000\r\n  1  101.000  20.000   1.000     1.000\r\n"
         "  1  102.000  20.000   2.000     1.000\r\n"},
        {"a Ctrl-Z after the records", "h\n2 0 0 0 1\n2 1 0 1 1\n1 0 0 0 1\n\x1a\n"},
        {"a blank line at the end", "h\n2 0 0 0 1\n2 1 0 1 1\n1 0 0 0 1\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("in.txt", c.input);
        TextFile output;
        std::string in = (folder.path() / "in.txt").string();
        densifyPointFile(in, (folder.path() / "out.txt").string(), output, RunThreads{});
        std::string densified = folder.read("out.txt");
        // Each record ends in one line feed whatever the line ends of the input were. The first
        // line is the heading and not a record, hence the 1 taken off.
        int64_t records = std::count(densified.begin(), densified.end(), '\n') - 1;
        EXPECT_EQ(records, densifiedRecordCount(in));
        // Pieces of a few bytes end inside every line and every field.
        for (std::size_t pieceBytes : {std::size_t{1}, std::size_t{7}, std::size_t{40}}) {
            // Three threads share the input here. A record, or even a number, that is cut by the
            // end of a piece must be counted once, neither lost nor taken twice.
            EXPECT_EQ(records, densifiedRecordCount(in, RunThreads{3, pieceBytes, ""}))
                << pieceBytes << "-byte pieces";
        }
    }
}

TEST(DensifiedRecordCount, NoneForAMissingFileAndTheRunsErrorForABadOne) {
    TempFolder folder;
    // A missing input is an answer of its own and not an error, so the caller can tell it from a
    // file of no records.
    EXPECT_EQ(std::nullopt, densifiedRecordCount((folder.path() / "none.txt").string()));
    // The comma in 1,5 makes the second record unreadable, after a first one that is good.
    folder.write("bad.txt", "h\n1 0 0 0 5\n1 1,5 0 1 4\n");
    // One thread and three must end in the same message, though with pieces of 7 bytes the bad
    // number may be met away from the start of the file.
    for (unsigned threads : {1u, 3u}) {
        try {
            densifiedRecordCount((folder.path() / "bad.txt").string(), RunThreads{threads, 7, ""});
            ADD_FAILURE() << "no error";
        } catch (const RunError& error) {
            EXPECT_EQ("Invalid numeric input", error.message);
        }
    }
}

}  // namespace
}  // namespace trelvane
