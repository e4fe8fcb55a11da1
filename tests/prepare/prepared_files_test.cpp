/*
 * Checks the exact bytes of the files that a preparation writes: point files, the run
 * configuration and the section index, and how a failed write is reported.
 */
#include "prepare/prepared_files.h"

#include <gtest/gtest.h>

#include "gis/gis_error.h"
#include "support/program_run.h"

namespace trelvane::prepare {
namespace {

using testing::TempFolder;

TEST(PreparedFiles, PointFilesCarryTheRunsRecordDigits) {
    TempFolder folder;
    std::string path = (folder.path() / "dem.txt").string();
    // A blank and then at least nine characters with three decimals make each real. The field
    // grows for 512345.678 instead of cutting it, -0.0004 keeps its sign as -0.000, and 9.9995
    // rounds up to 10.000.
    writePointFile(path,
                   {{12, {{1234.5, 567.25, 0, 98.765}, {512345.678, 6172843.3916, 3.5, -0.0004}}},
                    {1, {{0, 0, 0, 9.9995}}}});
    EXPECT_EQ(
        "CS X Y Station Z\r\n"
        " 12  1234.500   567.250     0.000    98.765\r\n"
        " 12 512345.678 6172843.392     3.500    -0.000\r\n"
        "  1     0.000     0.000     0.000    10.000\r\n",
        folder.read("dem.txt"));
}

TEST(PreparedFiles, ConfigurationAndSectionIndex) {
    EXPECT_EQ("\r\nout/\r\nsurveyed.txt\r\ndem.txt\r\n", runConfigText(preparedRunConfig()));
    EXPECT_EQ(
        "number,source_id,points,plan_length,warnings\r\n"
        "1,\"XS,1\",14,52.250,\r\n"
        "2,\"say \"\"B\"\"\",3,0.001,\r\n"
        "3,Section3,500,1234.500,\"one; two, three\"\r\n",
        sectionIndexText({{1, "XS,1", 14, 52.25, ""},
                          {2, "say \"B\"", 3, 0.0005001, ""},
                          {3, "Section3", 500, 1234.5, "one; two, three"}}));
}

TEST(PreparedFiles, AWriteFailureIsOneMessageNamingTheFile) {
    try {
        // On Linux this device can be opened but refuses written data as if the disk were full, so
        // the failure comes from the writing and not from the opening.
        writeTextFile("/dev/full", "some text");
        ADD_FAILURE() << "no error";
    } catch (const gis::GisError& error) {
        EXPECT_EQ(std::string("/dev/full: Disk full"), error.what());
    }
    EXPECT_THROW(writePointFile("/nonexistent-folder/dem.txt", {}), gis::GisError);
    EXPECT_EQ(0, ioResult);  // the run's I/O result is left clear
}

}  // namespace
}  // namespace trelvane::prepare
