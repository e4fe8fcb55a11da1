// trelvane-report --progress: the same files and console lines, after
// progress lines that rise to "100% done".
#include <gtest/gtest.h>

#include "gis/progress_output.h"
#include "report/report_files.h"
#include "support/program_run.h"

namespace trelvane::testing {
namespace {

TEST(ReportProgress, ProgressLinesRiseBeforeTheSameConsoleAndFiles) {
    TempFolder plainFolder;
    TempFolder toldFolder;
    for (const TempFolder* folder : {&plainFolder, &toldFolder}) {
        copyExample(folder->path());
        ASSERT_EQ(0, runTrelvane(*folder).exitStatus);
    }
    // One time for both pages, which name the time of their report.
    const std::string time = "SOURCE_DATE_EPOCH=1767225600";
    ProgramResult plain = runCommand({"env", time, TRELVANE_REPORT_BINARY}, plainFolder.path());
    ProgramResult told =
        runCommand({"env", time, TRELVANE_REPORT_BINARY, "--progress"}, toldFolder.path());
    ASSERT_EQ(0, plain.exitStatus) << plain.standardError;
    ASSERT_EQ(0, told.exitStatus) << told.standardError;
    ProgressOutput output = splitProgress(told.standardOutput);
    EXPECT_EQ(plain.standardOutput, output.rest);
    EXPECT_EQ("", told.standardError);
    expectRisingProgress(output.progress, "reading the run's files");
    for (const char* name : {"out/report.html", "out/sections.csv"})
        EXPECT_EQ(plainFolder.read(name), toldFolder.read(name)) << name;
    EXPECT_NE(std::string::npos, plainFolder.read("out/report.html")
                                     .find(std::string("<dd>trelvane-report ") + TRELVANE_VERSION +
                                           ", 2026-01-01 00:00 UTC</dd>"));
}

}  // namespace
}  // namespace trelvane::testing
