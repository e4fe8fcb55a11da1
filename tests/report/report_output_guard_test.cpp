// trelvane-report never writes over an input of the run it reports on: an
// output whose path names "Trelvane.txt", an input point file, a densified
// file or the crs.wkt it takes its CRS from, by name or through a symbolic or
// a hard link, ends the report with one message before anything is written. The bundled example's
// densified files lie on both sides of the text files' buffer (1 MiB): about 0.2 MB surveyed, 1.06
// MB DEM.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "gis/crs_definition.h"
#include "report/report_files.h"
#include "support/program_run.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::folderBytes;
using testing::TempFolder;

TEST(ReportOutputGuard, AnOutputLinkedToAFileItReadsEndsTheReportWithNothingWritten) {
    TempFolder run;
    testing::copyExample(run.path());
    ASSERT_EQ(0, runTrelvane(run).exitStatus);
    run.write("crs.wkt", gis::crsFromUserInput("EPSG:25832").wkt);
    const std::string outputs[] = {"out/report.html", "out/sections.csv", "out/report.gpkg"};
    const std::string readFiles[] = {"Trelvane.txt",
                                     "surveyed.txt",
                                     "dem.txt",
                                     "out/SURVEYED_interpolated.out",
                                     "out/DEM_interpolated.out",
                                     "crs.wkt"};
    for (const std::string& output : outputs) {
        for (const std::string& target : readFiles) {
            for (bool symbolic : {true, false}) {
                SCOPED_TRACE(output + (symbolic ? " symbolic link to " : " hard link to ") +
                             target);
                TempFolder folder;
                fs::copy(run.path(), folder.path(), fs::copy_options::recursive);
                fs::path link = folder.path() / output;
                if (symbolic) {
                    fs::create_symlink(fs::relative(folder.path() / target, link.parent_path()),
                                       link);
                } else {
                    fs::create_hard_link(folder.path() / target, link);
                }
                std::map<std::string, std::string> before = folderBytes(folder);

                testing::ProgramResult report = testing::runReport(folder.path());

                EXPECT_EQ(1, report.exitStatus);
                EXPECT_EQ("trelvane-report: cannot write " + output + ": it is the same file as " +
                              target + ", which the report reads\n",
                          report.standardError);
                EXPECT_EQ(std::string::npos, report.standardOutput.find("written"));
                // Every file as it was, the other output not written either.
                EXPECT_EQ(before, folderBytes(folder));
            }
        }
    }
}

// With an empty output prefix, an input point file named like an output of
// the report: the run reads it, the report refuses to write over it.
TEST(ReportOutputGuard, AnInputNamedLikeAnOutputEndsTheReportWithNothingWritten) {
    for (const char* output : {"report.html", "sections.csv", "report.gpkg"}) {
        for (bool surveyed : {true, false}) {
            std::string input = output;
            SCOPED_TRACE((surveyed ? "surveyed input " : "DEM input ") + input);
            TempFolder folder;
            testing::copyExample(folder.path());
            std::string other = surveyed ? "dem.txt" : "surveyed.txt";
            fs::rename(folder.path() / (surveyed ? "surveyed.txt" : "dem.txt"),
                       folder.path() / input);
            folder.write("Trelvane.txt", testing::runConfig("", "", surveyed ? input : other,
                                                            surveyed ? other : input));
            ASSERT_EQ(0, runTrelvane(folder).exitStatus);
            std::map<std::string, std::string> before = folderBytes(folder);

            testing::ProgramResult report = testing::runReport(folder.path());

            EXPECT_EQ(1, report.exitStatus);
            EXPECT_EQ("trelvane-report: cannot write " + input + ": it is the same file as " +
                          input + ", which the report reads\n",
                      report.standardError);
            EXPECT_EQ(before, folderBytes(folder));
        }
    }
}

}  // namespace
}  // namespace trelvane
