/*
 * Checks the bytes that the densifier writes for small inputs given as strings. Every test goes
 * through densify(), which puts the input in a temporary folder, runs the densifier from file to
 * file and returns the bytes of the result. Where a test looks at lines or fields rather than
 * whole files, linesOf() and column() cut those bytes up. Two neighbouring records of one section
 * give 20 records, beginning with the first of the two, and the last record of a run of equal
 * sections is written once. Rejected numbers leave densify() as a RunError.
 */
#include "pointfiles/densifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "pointfiles/point_record.h"
#include "support/program_run.h"
#include "textio/run_error.h"

namespace trelvane {
namespace {

using testing::crlfLines;
using testing::TempFolder;

// Densifies the bytes and gives the densified file's bytes.
std::string densify(const std::string& input) {
    TempFolder folder;
    folder.write("in.txt", input);
    // Declared after the folder, so it is destroyed before the folder is.
    TextFile output;
    densifyPointFile((folder.path() / "in.txt").string(), (folder.path() / "out.txt").string(),
                     output, RunThreads{});
    // Reached only when the run ends normally. A RunError passes this check and goes straight to
    // the caller.
    EXPECT_EQ(FileMode::closed, output.mode);
    return folder.read("out.txt");
}

// Splits at CR LF. The line end that closes the text adds no empty line after it, while a CR LF at
// the very start gives an empty first line. Text after the last line end counts as a line.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Fields count from 0 and are separated by blanks. If the line has too few, the failed reads leave
// the last word in place, so that word is returned.
std::string column(const std::string& line, int field) {
    std::istringstream words(line);
    std::string word;
    for (int i = 0; i <= field; ++i) words >> word;
    return word;
}

TEST(Densifier, SegmentOfTwentySteps) {
    std::vector<std::string> lines = linesOf(
        densify(crlfLines({"header", "1 100.00 200.00 0.0 10.00", "1 100.01 200.10 1.0 9.99"})));
    // The header, 20 records for the segment and its end point: 1 + 20 + 1.
    ASSERT_EQ(22u, lines.size());
    EXPECT_EQ("header", lines[0]);
    // The steps of x and z are 0.0005, so every second value is a tie at three decimals, settled
    // by its binary value. The results are therefore written out: z at k = 7 is 9.9965 and gives
    // 9.996, yet at k = 5 it is 9.9975 and gives 9.998.
    const char* xs[] = {"100.000", "100.001", "100.001", "100.002", "100.002", "100.003", "100.003",
                        "100.004", "100.004", "100.005", "100.005", "100.006", "100.006", "100.007",
                        "100.007", "100.008", "100.008", "100.009", "100.009", "100.010"};
    const char* zs[] = {"10.000", "10.000", "9.999", "9.999", "9.998", "9.998", "9.997",
                        "9.996",  "9.996",  "9.996", "9.995", "9.995", "9.994", "9.994",
                        "9.993",  "9.993",  "9.992", "9.992", "9.991", "9.991"};
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k + 1);
        const std::string& line = lines[static_cast<std::size_t>(k) + 1];
        EXPECT_EQ(xs[k], column(line, 1));
        EXPECT_EQ(zs[k], column(line, 4));
        char y[16], station[16];
        // The steps of y and station, 0.005 and 0.05, fit in three decimals without a tie, so
        // these columns can be computed.
        std::snprintf(y, sizeof y, "%.3f", 200.0 + 0.005 * k);
        std::snprintf(station, sizeof station, "%.3f", 0.05 * k);
        EXPECT_EQ(y, column(line, 2));
        EXPECT_EQ(station, column(line, 3));
    }
    EXPECT_EQ("  1   100.010   200.100     1.000     9.990", lines[21]);
}

TEST(Densifier, RecordCountsAndLayout) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> expectedSections;  // section column of every record
    } cases[] = {
        {"sections of two, three and one points",
         crlfLines(
             {"h", "3 0 0 0 1", "3 1 0 1 1", "2 0 0 0 1", "2 1 0 1 1", "2 2 0 2 1", "1 5 5 0 1"}),
         [] {
             // Two points make one segment, 20 + 1 records; the three points of section 2 make 2 *
             // 20 + 1 = 41.
             std::vector<std::string> s(21, "3");
             s.insert(s.end(), 41, "2");
             s.push_back("1");
             return s;
         }()},
        {"one record", crlfLines({"h", "4 1 2 3 4"}), {"4"}},
        {"header only", crlfLines({"h"}), {"0"}},
        {"trailing blank line adds a section 0 record",
         crlfLines({"h", "4 1 2 3 4", ""}),
         {"4", "0"}},
        {"blanks after the last line end", crlfLines({"h", "4 1 2 3 4"}) + "  ", {"4", "0"}},
        {"last record without a line end", "h\r\n4 1 2 3 4", {"4"}},
        {"a section coming back is densified run by run",
         crlfLines({"h", "5 0 0 0 0", "5 1 0 1 0", "4 0 0 0 0", "5 9 9 0 0"}),
         [] {
             // The last record of section 5 stands alone, because section 4 lies between it and
             // the first run.
             std::vector<std::string> s(20, "5");
             s.push_back("5");
             s.push_back("4");
             s.push_back("5");
             return s;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = linesOf(densify(c.input));
        ASSERT_EQ(c.expectedSections.size() + 1, lines.size());
        for (std::size_t i = 0; i < c.expectedSections.size(); ++i) {
            EXPECT_EQ(c.expectedSections[i], column(lines[i + 1], 0)) << i;
        }
    }
    // An empty file still gives an empty header and one record of zeros.
    EXPECT_EQ("\r\n  0     0.000     0.000     0.000     0.000\r\n", densify(""));
}

// The section takes at least 3 characters, then each number a blank and at least 9. Longer values
// widen the line instead of being cut, as 512345.678 and section 1234 do. A record may also run on
// over a line end.
TEST(Densifier, WritesTheExactRecordLayout) {
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"12 1234.5 567.25 0 98.765", " 12  1234.500   567.250     0.000    98.765"},
        {"7 512345.678 1 2 3", "  7 512345.678     1.000     2.000     3.000"},
        {"1 0 0 0 -0.0004", "  1     0.000     0.000     0.000    -0.000"},
        {"1234 -0 0 0 0", "1234     0.000     0.000     0.000     0.000"},
        {"1\t2\t3\t4\t5 extra words here", "  1     2.000     3.000     4.000     5.000"},
        {"1 2 3\r\n4 5 ignored\r\n", "  1     2.000     3.000     4.000     5.000"},
        {"$1 2 2e0 .4E1 5.", "  1     2.000     2.000     4.000     5.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(std::string("h\r\n") + c.expected + "\r\n",
                  densify(std::string("h\r\n") + c.input));
    }
}

TEST(Densifier, NegativeZeroComesBackFromTheDensifiedFile) {
    TempFolder folder;
    folder.write("in.txt", densify("h\r\n1 0 0 0 -0.0004\r\n"));
    TextFile file;
    openForReading(file, (folder.path() / "in.txt").string());
    skipLine(file);
    PointRecord record = readPointRecord(file);
    EXPECT_EQ(0, ioResult);
    // Zero and negative zero compare equal, so the sign needs its own check below.
    EXPECT_EQ(0.0, record.point.z);
    EXPECT_TRUE(std::signbit(record.point.z));
}

TEST(Densifier, RejectedNumbersStopTheRun) {
    for (const char* input :
         {"h\r\n3.0 1 2 3 4\r\n", "h\r\n3 1,5 2 3 4\r\n", "h\r\n3 1 2 3 4\r\n3 x 2 3 4\r\n"}) {
        SCOPED_TRACE(input);
        // Stays empty if nothing is thrown, which then fails the comparison.
        std::string message;
        try {
            densify(input);
        } catch (const RunError& error) {
            message = error.message;
        }
        EXPECT_EQ("Invalid numeric input", message);
    }
}

}  // namespace
}  // namespace trelvane
