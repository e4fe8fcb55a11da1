/*
 * Checks the offset and thalweg files byte for byte against small sets of sections built in
 * memory. The tests fill the zeroed set and results of a shared fixture, whose helpers write a
 * file into a temporary folder and read it back.
 */
#include <gtest/gtest.h>

#include "results/offset_csv.h"
#include "results/thalweg_file.h"
#include "support/program_run.h"
#include "support/zero_filled.h"

namespace trelvane {
namespace {

using testing::crlfLines;
using testing::TempFolder;
using testing::ZeroFilled;

// The first point opens section s and the others are appended to it, so an empty list leaves the
// section without points.
void addPoints(ProfileSet& set, int32_t s, std::initializer_list<ProfilePoint> points) {
    bool first = true;
    for (const ProfilePoint& p : points) {
        if (first)
            startSection(set, s, p, true);
        else
            appendPoint(set, s, p, true);
        first = false;
    }
}

// Zero-filled storage makes a section without points, or an offset that no test sets, read as 0.
struct ResultFiles : ::testing::Test {
    ZeroFilled<ProfileSet> surveyed;
    ZeroFilled<SectionResults> results;
    TempFolder folder;
    TextFile output;

    std::string offsetCsv() {
        writeOffsetCsv(*surveyed, *results, (folder.path() / "offset.csv").string(), output);
        return folder.read("offset.csv");
    }
    std::string thalweg() {
        writeThalwegFile(*surveyed, (folder.path() / "thalweg.out").string(), output);
        return folder.read("thalweg.out");
    }
};

// A section gives its first point at 0.00 and at the negated offset, then its last point in
// reverse order; points between are left out. The single point of section 2 gives two lines,
// section 3 none, and an offset of 0 prints without a minus.
TEST_F(ResultFiles, SlotLinesPerSection) {
    surveyed->sectionCount = 4;
    addPoints(*surveyed, 1, {{1, 2, 0, 5}, {3, 4, 1, 0}, {5, 6, 2, 5}});
    results->of(1).offset = 1.234;
    addPoints(*surveyed, 2, {{7, 8, 0, 1}});
    results->of(2).offset = 12.5;
    // Section 3 has no points; section 4 an offset that was set to 0.
    addPoints(*surveyed, 4, {{9, 9, 0, 1}, {10, 10, 1, 1}});
    EXPECT_EQ(
        crlfLines({"River, Reach, XS, X,Y, Z", "Offset,Reach,  1,       1.000,       2.000, 0.00",
                   "Offset,Reach,  1,       1.000,       2.000,-1.23",
                   "Offset,Reach,  1,       5.000,       6.000,-1.23",
                   "Offset,Reach,  1,       5.000,       6.000, 0.00",
                   "Offset,Reach,  2,       7.000,       8.000, 0.00",
                   "Offset,Reach,  2,       7.000,       8.000,-12.50",
                   "Offset,Reach,  4,       9.000,       9.000, 0.00",
                   "Offset,Reach,  4,       9.000,       9.000, 0.00",
                   "Offset,Reach,  4,      10.000,      10.000, 0.00",
                   "Offset,Reach,  4,      10.000,      10.000, 0.00"}),
        offsetCsv());
}

// Numbers wider than their columns push the line out instead of being cut.
TEST_F(ResultFiles, WideSectionNumbersAndSmallOffsets) {
    surveyed->sectionCount = 1000;
    addPoints(*surveyed, 1000, {{123456789.5, -1, 0, 0}});
    results->of(1000).offset = 0.001;  // its negation rounds to zero but keeps the minus
    std::string csv = offsetCsv();
    EXPECT_NE(std::string::npos,
              csv.find("Offset,Reach,1000,123456789.500,      -1.000,-0.00\r\n"));
}

// With a section count of 0 only the header lines are written.
TEST_F(ResultFiles, EmptySetGivesHeadersOnly) {
    EXPECT_EQ("River, Reach, XS, X,Y, Z\r\n", offsetCsv());
    EXPECT_EQ("CS  X  Y   Z  distance\r\n", thalweg());
}

// The distance is that in plan to the thalweg of the next lower section, neither summed up nor
// including Z: 5000 from (3000, 4000) to (0, 0), then 10 to (6, 8), and 0 for section 1. Of its
// two equally low points, the first is the thalweg.
TEST_F(ResultFiles, ThalwegLinesFromTheTopDown) {
    surveyed->sectionCount = 3;
    addPoints(*surveyed, 3, {{3000, 4000, 0, -150.5}});
    // Section 2 has no points: its thalweg is (0, 0, 0).
    addPoints(*surveyed, 1, {{6, 8, 0, 1.25}, {1, 1, 1, 1.25}});
    EXPECT_EQ(
        crlfLines({"CS  X  Y   Z  distance", "   3      3000.00       4000.00  -150.50  5000.00",
                   "   2         0.00          0.00    0.00   10.00",
                   "   1         6.00          8.00    1.25    0.00"}),
        thalweg());
}

}  // namespace
}  // namespace trelvane
