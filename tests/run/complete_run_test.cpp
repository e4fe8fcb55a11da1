// Whole runs of the built program on cross-sections whose results are worked
// out by hand below. Stations and levels are chosen on multiples of 1/8, so
// every densified value and every sum is exact in binary and the hand results
// hold to the last digit.
#include <gtest/gtest.h>

#include "support/program_run.h"

namespace trelvane {
namespace {

using testing::crlfLines;
using testing::runConfig;
using testing::TempFolder;

// Both sections lie along the x axis (x = station), section 2 at y = 100.
//
// DEM of both: banks at level 5 at stations 0 and 20, a flat water surface at
// 2.5 between stations 5 and 15. Densified, every DEM step ends below the bank
// but the last one (19.75 to 20, ending at 5): wet width 19.75.
//
// Section 1, surveyed: a trapezoidal channel to level 0, 5 wide at the bottom
// (7.5 to 12.5) and 10 wide at the water surface; minLevel 0. Over the wet
// stretch the DEM stands above the survey by the channel's area,
// (10 + 5) / 2 × 2.5 = 18.75, so the offset is 18.75 / 19.75 = 0.94937.
//
// Section 2, surveyed: the DEM raised by 2.5 everywhere; minLevel 2.5. The
// difference is -2.5 × 19.75, so the offset is -2.5, noted and set to 0.
const std::string Surveyed = crlfLines({
    "CS X Y Station Z",
    "2 0 100 0 7.5",
    "2 5 100 5 5",
    "2 15 100 15 5",
    "2 20 100 20 7.5",
    "1 0 0 0 5",
    "1 5 0 5 2.5",
    "1 7.5 0 7.5 0",
    "1 12.5 0 12.5 0",
    "1 15 0 15 2.5",
    "1 20 0 20 5",
});
const std::string Dem = crlfLines({
    "CS X Y Station Z",
    "2 0 100 0 5",
    "2 5 100 5 2.5",
    "2 15 100 15 2.5",
    "2 20 100 20 5",
    "1 0 0 0 5",
    "1 5 0 5 2.5",
    "1 15 0 15 2.5",
    "1 20 0 20 5",
});

TEST(CompleteRun, HandWorkedSectionsGiveTheirResultFiles) {
    TempFolder folder;
    folder.write("Trelvane.txt", runConfig("data/", "results/", "surveyed.txt", "dem.txt"));
    folder.write("data/surveyed.txt", Surveyed);
    folder.write("data/dem.txt", Dem);
    folder.write("results/.keep", "");
    testing::ProgramResult result = runTrelvane(folder);
    ASSERT_EQ("", result.standardError);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(testing::completeRunConsole("data/surveyed.txt", "data/dem.txt", "results/"),
              result.standardOutput);
    EXPECT_EQ(crlfLines({"CS   computed_offset", "   1  0.949",
                         "   2  -2.500 negative offset is set to zero"}),
              folder.read("results/list_of_corrections.out"));
    // The slot of section 2 has depth 0: its bottom is negative zero, shown without a sign.
    EXPECT_EQ(
        crlfLines({"River, Reach, XS, X,Y, Z", "Offset,Reach,  1,       0.000,       0.000, 0.00",
                   "Offset,Reach,  1,       0.000,       0.000,-0.95",
                   "Offset,Reach,  1,      20.000,       0.000,-0.95",
                   "Offset,Reach,  1,      20.000,       0.000, 0.00",
                   "Offset,Reach,  2,       0.000,     100.000, 0.00",
                   "Offset,Reach,  2,       0.000,     100.000, 0.00",
                   "Offset,Reach,  2,      20.000,     100.000, 0.00",
                   "Offset,Reach,  2,      20.000,     100.000, 0.00"}),
        folder.read("results/offset.csv"));
    // Thalwegs: section 2 first reaches its lowest level 5 at station 5, section 1
    // its level 0 at station 7.5; between them sqrt(2.5² + 100²) = 100.031.
    EXPECT_EQ(
        crlfLines({"CS  X  Y   Z  distance", "   2         5.00        100.00    5.00  100.03",
                   "   1         7.50          0.00    0.00    0.00"}),
        folder.read("results/thalweg.out"));
    std::string densified = folder.read("results/SURVEYED_interpolated.out");
    EXPECT_EQ(
        0u, densified.find("CS X Y Station Z\r\n  2     0.000   100.000     0.000     7.500\r\n"));
}

TEST(CompleteRun, TrailingBlankSpaceInTheInputsChangesNoResult) {
    TempFolder plain, padded;
    for (const TempFolder* folder : {&plain, &padded}) {
        std::string tail = folder == &padded ? "\r\n  \r\n" : "";
        folder->write("Trelvane.txt", runConfig("", "", "s.txt", "d.txt"));
        folder->write("s.txt", Surveyed + tail);
        folder->write("d.txt", Dem + tail);
        EXPECT_EQ(0, runTrelvane(*folder).exitStatus);
    }
    for (const char* name : {"list_of_corrections.out", "offset.csv", "thalweg.out"}) {
        EXPECT_EQ(plain.read(name), padded.read(name)) << name;
    }
    std::string densified = padded.read("DEM_interpolated.out");
    EXPECT_EQ("\r\n  0     0.000     0.000     0.000     0.000\r\n",
              densified.substr(densified.size() - 47));
}

struct StopCase {
    const char* name;
    std::string dem;
    const char* message;
};

TEST(CompleteRun, ZeroWetWidthStopsTheRunAtTheCorrectionsList) {
    // Section 1 of the DEM runs out and back to its start: its wet segments
    // cancel to a width of 0 but leave an area, while its survey stretch is a
    // single point (division by zero). A flat DEM has no wet segment, and both
    // areas are 0 (invalid operation).
    StopCase cases[] = {
        {"area difference not 0",
         crlfLines({"h", "2 0 100 0 5", "2 5 100 5 2.5", "2 15 100 15 2.5", "2 20 100 20 5",
                    "1 0 0 0 5", "1 10 0 10 1", "1 0 0 0 3"}),
         "Floating point division by zero."},
        {"area difference 0",
         crlfLines({"h", "2 0 100 0 5", "2 5 100 5 2.5", "2 15 100 15 2.5", "2 20 100 20 5",
                    "1 0 0 0 9", "1 20 0 20 9"}),
         "Invalid floating point operation."},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("Trelvane.txt", runConfig("", "", "s.txt", "d.txt"));
        folder.write("s.txt", Surveyed);
        folder.write("d.txt", c.dem);
        testing::ProgramResult result = runTrelvane(folder);
        EXPECT_EQ(1, result.exitStatus);
        EXPECT_EQ(crlfLines({"Reading s.txt", "Reading d.txt", "Press a key to continue...",
                             "Writing list of corrections in list_of_corrections.out"}),
                  result.standardOutput);
        std::size_t lineEnd = result.standardError.find("\r\n");
        EXPECT_EQ(std::string(c.message) + "\r\n\r\n", result.standardError.substr(lineEnd + 2));
        // Section 1 stops the list before its line; what was written stays.
        EXPECT_EQ("CS   computed_offset\r\n", folder.read("list_of_corrections.out"));
        EXPECT_FALSE(folder.exists("offset.csv"));
        EXPECT_FALSE(folder.exists("thalweg.out"));
    }
}

}  // namespace
}  // namespace trelvane
