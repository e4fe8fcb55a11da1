// The report reads a run's files window by window on all threads, and falls
// back to the run's full store where a window cannot read a file as the run
// does. Either way, with any thread count, it writes the same bytes: the page
// and sections.csv alike, every attribute and vertex of report.gpkg equal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gis/gpkg_reading.h"
#include "report/generated_river.h"
#include "report/report_files.h"
#include "support/program_run.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::crlfLines;
using testing::ReadLayer;
using testing::runConfig;
using testing::TempFolder;

struct ReportCase {
    const char* name;
    void (*write)(const TempFolder& folder);
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

void writeInputs(const TempFolder& folder, const std::vector<std::string>& surveyed,
                 const std::vector<std::string>& dem) {
    folder.write("Trelvane.txt", runConfig("", "out/", "s.txt", "d.txt"));
    folder.write("s.txt", crlfLines(surveyed));
    folder.write("d.txt", crlfLines(dem));
    fs::create_directories(folder.path() / "out");
}

const std::vector<std::string> ThreeDem = {
    "CS X Y Station Z", "3 0 200 0 5",   "3 5 200 5 2", "3 10 200 10 5", "2 0 100 0 5",
    "2 5 100 5 2",      "2 10 100 10 5", "1 0 0 0 5",   "1 5 0 5 3",     "1 10 0 10 5"};

const ReportCase Cases[] = {
    {"Example", [](const TempFolder& f) { testing::copyExample(f.path()); }},
    {"ManySectionsOnAPageOfPackedPlots",
     [](const TempFolder& f) { testing::writeGeneratedRiver(f, 120, 30); }},
    {"ZeroWetWidth",
     [](const TempFolder& f) {
         writeInputs(
             f,
             {"CS X Y Station Z", "3 0 200 0 5", "3 5 200 5 1", "3 10 200 10 5", "2 0 100 0 5",
              "2 5 100 5 1", "2 10 100 10 5", "1 0 0 0 5", "1 5 0 5 1", "1 10 0 10 5"},
             {"CS X Y Station Z", "3 0 200 0 5", "3 5 200 5 2", "3 10 200 10 5", "2 0 100 0 4",
              "2 10 100 10 4", "1 0 0 0 5", "1 5 0 5 3", "1 10 0 10 5"});
     }},
    {"SplitSection",
     [](const TempFolder& f) {
         writeInputs(f,
                     {"CS X Y Station Z", "3 0 200 0 5", "3 5 200 5 1", "2 0 100 0 5",
                      "2 5 100 5 1", "2 10 100 10 5", "3 10 200 10 5", "3 12 200 12 6", "1 0 0 0 5",
                      "1 5 0 5 1", "1 10 0 10 5"},
                     ThreeDem);
     }},
    {"OutOfOrder",
     [](const TempFolder& f) {
         writeInputs(
             f,
             {"CS X Y Station Z", "2 0 100 0 5", "2 5 100 5 1", "2 10 100 10 5", "3 0 200 0 5",
              "3 5 200 5 1", "3 10 200 10 5", "1 0 0 0 5", "1 5 0 5 1", "1 10 0 10 5"},
             ThreeDem);
     }},
};

struct Outputs {
    std::string page;
    std::string csv;
    std::vector<ReadLayer> layers;
};

Outputs report(const TempFolder& folder, const std::vector<std::string>& environment) {
    // One time for every page, which names the time of its report.
    std::vector<std::string> command = {"env", "SOURCE_DATE_EPOCH=1767225600"};
    command.insert(command.end(), environment.begin(), environment.end());
    command.push_back(TRELVANE_REPORT_BINARY);
    testing::ProgramResult result = testing::runCommand(command, folder.path());
    EXPECT_EQ(0, result.exitStatus) << result.standardError;
    return {folder.read("out/report.html"), folder.read("out/sections.csv"),
            testing::readGeoPackage((folder.path() / "out/report.gpkg").string())};
}

void expectSameLayers(const std::vector<ReadLayer>& expected, const std::vector<ReadLayer>& got) {
    ASSERT_EQ(expected.size(), got.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(expected[i].fieldNames, got[i].fieldNames);
        ASSERT_EQ(expected[i].features.size(), got[i].features.size());
        for (std::size_t k = 0; k < expected[i].features.size(); ++k) {
            const testing::ReadFeature& a = expected[i].features[k];
            const testing::ReadFeature& b = got[i].features[k];
            EXPECT_EQ(a.values, b.values) << "feature " << k;
            ASSERT_EQ(a.vertices.size(), b.vertices.size()) << "feature " << k;
            for (std::size_t v = 0; v < a.vertices.size(); ++v) {
                EXPECT_EQ(a.vertices[v].x, b.vertices[v].x);
                EXPECT_EQ(a.vertices[v].y, b.vertices[v].y);
                EXPECT_EQ(a.vertices[v].z, b.vertices[v].z);
            }
        }
    }
}

void expectSame(const Outputs& expected, const Outputs& got) {
    EXPECT_TRUE(expected.page == got.page) << "report.html differs";
    EXPECT_EQ(expected.csv, got.csv);
    expectSameLayers(expected.layers, got.layers);
}

// Seven more zeros to the second field of the first record: the run reads
// the same values, but a line of that many digits is not plain, so a window
// does not read it and the report takes the full store. The file keeps its
// time, so the run still counts as finished.
void sendToTheFullStore(const fs::path& densified) {
    fs::file_time_type time = fs::last_write_time(densified);
    std::string bytes;
    {
        std::ifstream in(densified, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t record = bytes.find('\n') + 1;
    std::size_t point = bytes.find('.', record);
    bytes.insert(bytes.find(' ', point), "0000000");
    std::ofstream(densified, std::ios::binary) << bytes;
    fs::last_write_time(densified, time);
}

class ReportReadingTest : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportReadingTest, WindowsThreadCountsAndTheFullStoreGiveTheSameFiles) {
    TempFolder folder;
    GetParam().write(folder);
    int run = runTrelvane(folder).exitStatus;
    ASSERT_TRUE(run == 0 || std::string(GetParam().name) == "ZeroWetWidth") << run;
    Outputs all = report(folder, {});
    {
        SCOPED_TRACE("one thread");
        expectSame(all, report(folder, {"TRELVANE_THREADS=1"}));
    }
    {
        SCOPED_TRACE("three threads, windows of a few records");
        expectSame(all, report(folder, {"TRELVANE_THREADS=3", "TRELVANE_CHUNK_BYTES=300"}));
    }
    sendToTheFullStore(folder.path() / "out/SURVEYED_interpolated.out");
    sendToTheFullStore(folder.path() / "out/DEM_interpolated.out");
    {
        SCOPED_TRACE("the full store");
        expectSame(all, report(folder, {}));
    }
}

INSTANTIATE_TEST_SUITE_P(Report, ReportReadingTest, ::testing::ValuesIn(Cases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace trelvane
