/*
 * Runs the built program in temporary folders and checks its exit status, console text, error
 * report and the files it leaves. The inputs are tiny, so that whole reports and consoles can be
 * compared. The arithmetic traps are tested apart from the program, in child processes that
 * install the error reports and then compute something that traps.
 */
#include "run/run_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "run/error_report.h"
#include "support/program_run.h"

namespace trelvane {
namespace {

using testing::crlfLines;
using testing::runConfig;
using testing::RunOptions;
using testing::TempFolder;

// Line 1 by its form, the rest exactly.
void expectFileErrorReport(const std::string& standardError, const std::string& message) {
    // Only the first line is checked by its form; it is cut off at the first CR LF. The ASSERT
    // leaves this helper alone, not the test that called it.
    std::size_t lineEnd = standardError.find("\r\n");
    ASSERT_NE(std::string::npos, lineEnd) << standardError;
    EXPECT_TRUE(testing::isReportLineOne(standardError.substr(0, lineEnd), "FileError"))
        << standardError;
    // Comparing all that remains also rules out any text after the blank line that closes the
    // report.
    EXPECT_EQ(message + "\r\n\r\n", standardError.substr(lineEnd + 2));
}

TEST(RunDriver, WithoutConfigurationReportsFileNotFoundAndCreatesNothing) {
    TempFolder folder;
    testing::ProgramResult result = runTrelvane(folder);
    EXPECT_EQ(1, result.exitStatus);
    EXPECT_EQ("", result.standardOutput);
    expectFileErrorReport(result.standardError, "File not found.");
    EXPECT_TRUE(folder.files().empty());
}

// The two inputs share their section, coordinates and stations and differ only in Z at station 10:
// 0 here, 2 in the DEM file.
const std::string SmallSurveyed =
    crlfLines({"CS X Y Station Z", "1 0 0 0 5", "1 10 0 10 0", "1 20 0 20 5"});
const std::string SmallDem =
    crlfLines({"CS X Y Station Z", "1 0 0 0 5", "1 10 0 10 2", "1 20 0 20 5"});

TEST(RunDriver, CompleteRunShowsEveryConsoleLineInOrder) {
    TempFolder folder;
    folder.write("Trelvane.txt", runConfig("in/", "out/", "s.txt", "d.txt"));
    folder.write("in/s.txt", SmallSurveyed);
    folder.write("in/d.txt", SmallDem);
    // The empty file is there to make the folder out/ exist before the run.
    folder.write("out/.keep", "");
    testing::ProgramResult result = runTrelvane(folder);
    EXPECT_EQ("", result.standardError);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(testing::completeRunConsole("in/s.txt", "in/d.txt", "out/"), result.standardOutput);
    for (const char* name : {"SURVEYED_interpolated.out", "DEM_interpolated.out",
                             "list_of_corrections.out", "offset.csv", "thalweg.out"}) {
        EXPECT_TRUE(folder.exists(std::string("out/") + name)) << name;
    }
}

// The surveyed file is densified before the DEM input is opened, so a missing DEM input must not
// cost the finished file. Its 42 line feeds and closing CR LF show that the last buffer was
// written out although the run then failed.
TEST(RunDriver, MissingDemInputLeavesACompleteSurveyedDensifiedFile) {
    TempFolder folder;
    folder.write("Trelvane.txt", runConfig("", "", "s.txt", "d.txt"));
    folder.write("s.txt", SmallSurveyed);
    testing::ProgramResult result = runTrelvane(folder);
    EXPECT_EQ(1, result.exitStatus);
    EXPECT_EQ("", result.standardOutput);
    expectFileErrorReport(result.standardError, "File not found.");
    std::string densified = folder.read("SURVEYED_interpolated.out");
    EXPECT_EQ(42, std::count(densified.begin(), densified.end(), '\n'));
    EXPECT_EQ("\r\n", densified.substr(densified.size() - 2));
    EXPECT_FALSE(folder.exists("DEM_interpolated.out"));
}

// The configuration is read again after the first pause. The corrections file keeps the prefix
// read at the start, while offset.csv and thalweg.out take the one read later, and the console
// must name the same folders.
TEST(RunDriver, ConfigurationChangedAtTheFirstPauseMovesTheResultFiles) {
    TempFolder folder;
    folder.write("Trelvane.txt", runConfig("", "first/", "s.txt", "d.txt"));
    folder.write("s.txt", SmallSurveyed);
    folder.write("d.txt", SmallDem);
    folder.write("first/.keep", "");
    folder.write("second/.keep", "");
    RunOptions options;
    // The doubled backslashes leave \r\n for the shell's printf to turn into line ends. The first
    // line written is empty, so the input prefix stays empty and only the output prefix changes.
    options.commandAtFirstPause =
        "printf '\\r\\nsecond/\\r\\ns.txt\\r\\nd.txt\\r\\n' > Trelvane.txt";
    testing::ProgramResult result = runTrelvane(folder, options);
    EXPECT_EQ(0, result.exitStatus) << result.standardError;
    EXPECT_NE(std::string::npos, result.standardOutput.find("offset in second/offset.csv\r\n"));
    EXPECT_NE(std::string::npos, result.standardOutput.find("distance in second/thalweg.out\r\n"));
    EXPECT_NE(std::string::npos,
              result.standardOutput.find("corrections in first/list_of_corrections.out\r\n"));
    EXPECT_TRUE(folder.exists("first/list_of_corrections.out"));
    EXPECT_TRUE(folder.exists("second/offset.csv"));
    EXPECT_TRUE(folder.exists("second/thalweg.out"));
    EXPECT_FALSE(folder.exists("first/offset.csv"));
    EXPECT_FALSE(folder.exists("first/thalweg.out"));
}

// Each trap of the arithmetic gives its own report and exit status 1.
void divideByZero() {
    // The reports must be prepared before the arithmetic, or the trap would not be reported. The
    // volatile operands keep the compiler from working out the quotient beforehand or dropping it
    // as unused.
    prepareErrorReports("trelvane");
    volatile double zero = 0.0;
    volatile double one = 1.0;
    volatile double result = one / zero;
    (void)result;
}

// Zero over zero is an invalid operation in IEEE arithmetic, not a division by zero, so it needs
// its own report.
void invalidOperation() {
    prepareErrorReports("trelvane");
    volatile double zero = 0.0;
    volatile double result = zero / zero;
    (void)result;
}

void overflow() {
    prepareErrorReports("trelvane");
    volatile double largest = DBL_MAX;
    volatile double result = largest * 4.0;
    (void)result;
}

// The threadsafe style starts the test binary afresh for each child, so no trap settings leak
// between the three cases or into the parent. The pattern is searched for within the child's
// standard error; the anchors ^ and $ make it cover the whole output.
TEST(RunDriverDeathTest, FloatingPointTrapsGiveTheirReports) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* lineOne = "^Exception [A-Za-z]+ in module [^ ]+ at [0-9A-F]{16}\\.\r\n";
    EXPECT_EXIT(divideByZero(), ::testing::ExitedWithCode(1),
                std::string(lineOne) + "Floating point division by zero\\.\r\n\r\n$");
    EXPECT_EXIT(invalidOperation(), ::testing::ExitedWithCode(1),
                std::string(lineOne) + "Invalid floating point operation\\.\r\n\r\n$");
    EXPECT_EXIT(overflow(), ::testing::ExitedWithCode(1),
                std::string(lineOne) + "Floating point overflow\\.\r\n\r\n$");
}

}  // namespace
}  // namespace trelvane
