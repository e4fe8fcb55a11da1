// trelvane-report on a folder whose run did not finish, or whose results are
// left from an earlier run: it names the file that shows it, stops with exit
// status 1 and writes nothing; a finished run, also one copied elsewhere, is
// reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "report/report_files.h"
#include "support/program_run.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::RunOptions;
using testing::TempFolder;

// Moves the write time by the given hours, with a negative value making the file older; its bytes
// stay as they are.
void shiftTime(const fs::path& path, std::chrono::hours by) {
    fs::last_write_time(path, fs::last_write_time(path) + by);
}

void dropLastLines(const TempFolder& folder, const std::string& file, int count) {
    std::string bytes = folder.read(file);
    // The search starts before the final line end, so it finds the end of the line above and keeps
    // it. "a\nb\nc\n" has 6 bytes; the search from index 4 stops at 3, and 4 bytes remain,
    // "a\nb\n". With no line above, npos + 1 is 0 and the file becomes empty.
    for (int i = 0; i < count; ++i) bytes.resize(bytes.rfind('\n', bytes.size() - 2) + 1);
    folder.write(file, bytes);
}

// Counts line ends, the header's included, so callers subtract 1 to get records.
std::size_t lineCount(const TempFolder& folder, const std::string& file) {
    std::string bytes = folder.read(file);
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// The bundled example after a complete run, in the folder.
void finishedRun(const TempFolder& folder) {
    testing::copyExample(folder.path());
    ASSERT_EQ(0, runTrelvane(folder).exitStatus);
}

// One way to alter a finished run, with what the report must then do. The message is a function
// because some texts hold counts that are known only once the files exist.
struct Case {
    std::string name;
    std::function<void(const TempFolder&)> change;  // after a complete run
    int exitStatus;
    std::function<std::string(const TempFolder&)> message;  // on standard error
};

// Far enough to put a file clearly before or after the others, which were written moments ago.
const std::chrono::hours Hour{1};

const Case Cases[] = {
    {"a densified file cut inside a record",
     [](const TempFolder& f) {
         // Ten bytes take off the last line end and part of the record before it, so the file no
         // longer stops at a line end.
         fs::resize_file(f.path() / "out/SURVEYED_interpolated.out",
                         fs::file_size(f.path() / "out/SURVEYED_interpolated.out") - 10);
     },
     1,
     [](const TempFolder&) {
         return std::string(
             "trelvane-report: out/SURVEYED_interpolated.out ends inside a record: the run that "
             "wrote it did not finish; run trelvane again\n");
     }},
    {"a densified file cut at a line end",
     [](const TempFolder& f) { dropLastLines(f, "out/DEM_interpolated.out", 3); }, 1,
     [](const TempFolder& f) {
         // Counted after the cut, so the three dropped records are added back to get what dem.txt
         // gives.
         std::size_t records = lineCount(f, "out/DEM_interpolated.out") - 1;
         return "trelvane-report: out/DEM_interpolated.out holds " + std::to_string(records) +
                " records, but dem.txt gives " + std::to_string(records + 3) +
                ": the run that wrote it did not finish; run trelvane again\n";
     }},
    {"an input with a point less than the run densified",
     [](const TempFolder& f) { dropLastLines(f, "dem.txt", 1); }, 1,
     [](const TempFolder& f) {
         // Each segment between two points of a section gives 20 records, so one point less at the
         // end means 20 records less. Rewriting dem.txt also renews its write time, yet the
         // differing count is what must be named.
         std::size_t records = lineCount(f, "out/DEM_interpolated.out") - 1;
         return "trelvane-report: out/DEM_interpolated.out holds " + std::to_string(records) +
                " records, but dem.txt gives " + std::to_string(records - 20) +
                ": dem.txt changed after the run; run trelvane again\n";
     }},
    {"an input that the run cannot read to its end",
     [](const TempFolder& f) { f.write("surveyed.txt", f.read("surveyed.txt") + "12 a b\n"); }, 1,
     [](const TempFolder&) {
         // Stops at the parenthesis, since only the start of standard error is compared; the
         // reason that follows is left open.
         return std::string(
             "trelvane-report: out/SURVEYED_interpolated.out was written from surveyed.txt, "
             "which the run cannot read to its end (");
     }},
    {"results left from an earlier run",
     [](const TempFolder& f) {
         // The densified files keep their times, so three results are now too old; the message
         // must name the first of them.
         for (const char* result : {"list_of_corrections.out", "offset.csv", "thalweg.out"})
             shiftTime(f.path() / "out" / result, -Hour);
     },
     1,
     [](const TempFolder&) {
         return std::string(
             "trelvane-report: out/list_of_corrections.out is older than "
             "out/SURVEYED_interpolated.out: it is left from an earlier run, which the last run "
             "did not finish; run trelvane again\n");
     }},
    {"one result left from an earlier run",
     [](const TempFolder& f) { shiftTime(f.path() / "out/thalweg.out", -Hour); }, 1,
     [](const TempFolder&) {
         return std::string("trelvane-report: out/thalweg.out is older than ");
     }},
    {"an input changed after the run",
     [](const TempFolder& f) { shiftTime(f.path() / "dem.txt", Hour); }, 1,
     [](const TempFolder&) {
         // The bytes of dem.txt are unchanged, so the record counts still agree and only the write
         // time shows the change.
         return std::string(
             "trelvane-report: out/DEM_interpolated.out is older than dem.txt: the input "
             "changed after the run; run trelvane again\n");
     }},
    {"a rerun cut short by a full disk, beside the earlier run's results",
     [](const TempFolder& f) {
         // The old results must be set back before the rerun, which then writes new densified
         // files beside them.
         for (const char* result : {"list_of_corrections.out", "offset.csv", "thalweg.out"})
             shiftTime(f.path() / "out" / result, -Hour);
         RunOptions cut;
         // The limit stands for the full disk: the run fails with exit status 1 partway through
         // its output.
         cut.fileSizeLimit = 5000;
         ASSERT_EQ(1, runTrelvane(f, cut).exitStatus);
     },
     1,
     [](const TempFolder&) {
         // Older results lie in the folder too, but the cut record is what must be named.
         return std::string("trelvane-report: out/SURVEYED_interpolated.out ends inside a record");
     }},
    {"a finished run copied file by file",
     [](const TempFolder& f) {
         // The copies get write times of their own, and out is copied before the inputs, so the
         // times no longer tell the order of the run. The report must accept it all the same.
         fs::path copy = f.path() / "copy";
         fs::create_directory(copy);
         for (const char* name : {"out", "dem.txt", "surveyed.txt", "Trelvane.txt"})
             fs::copy(f.path() / name, copy / name, fs::copy_options::recursive);
         // Clears away the originals, so that the report can find only the copies.
         for (const fs::directory_entry& entry : fs::directory_iterator(f.path())) {
             if (entry.path().filename() != "copy") fs::remove_all(entry.path());
         }
         for (const fs::directory_entry& entry : fs::directory_iterator(copy))
             fs::rename(entry.path(), f.path() / entry.path().filename());
         // Removes only an empty folder, which it is once its entries have been moved up.
         fs::remove(copy);
     },
     0, [](const TempFolder&) { return std::string(); }},
};

// Each case gets a new folder with its own complete run, because the changes destroy or age files
// that the next case needs whole.
TEST(UnfinishedRun, TheReportNamesTheFileThatShowsItAndStops) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        finishedRun(folder);
        c.change(folder);
        testing::ProgramResult result = testing::runReport(folder.path());
        EXPECT_EQ(c.exitStatus, result.exitStatus);
        // Built after the change, as it may count lines in the changed files.
        std::string message = c.message(folder);
        // A search backwards from position 0 can match only at the very start, so the message is
        // compared as a prefix; an empty one matches any text.
        EXPECT_EQ(0u, result.standardError.rfind(message, 0)) << result.standardError;
        // A refusal must leave neither a page nor any console output behind.
        if (c.exitStatus != 0) {
            EXPECT_FALSE(folder.exists("out/report.html"));
            EXPECT_EQ("", result.standardOutput);
        } else {
            EXPECT_TRUE(folder.exists("out/report.html"));
        }
    }
}

}  // namespace
}  // namespace trelvane
