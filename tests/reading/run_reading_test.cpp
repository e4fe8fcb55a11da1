#include "reading/run_reading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace trelvane {
namespace {

using testing::crlfLines;
using testing::runConfig;
using testing::TempFolder;

// Works in a folder of its own for the length of a test.
class InFolder {
  public:
    explicit InFolder(const TempFolder& folder) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder.path());
    }
    ~InFolder() { std::filesystem::current_path(before_); }

  private:
    std::filesystem::path before_;
};

std::string densified(const std::vector<std::string>& records) {
    std::vector<std::string> lines{"CS X Y STATION Z"};
    lines.insert(lines.end(), records.begin(), records.end());
    return crlfLines(lines);
}

// Surveyed sections 3 and 1 (2 is missing), DEM sections 4..1: four visits.
void writeRunFolder(const TempFolder& folder) {
    folder.write("Trelvane.txt", runConfig("in/", "out/", "s.txt", "d.txt"));
    folder.write(
        "out/SURVEYED_interpolated.out",
        densified(
            {"  3  100.000   0.000   0.000     5.000", "  3  101.000   0.000   1.000     1.000",
             "  3  103.000   0.000   3.000     1.000", "  3  104.000   0.000   4.000     5.000",
             "  1    0.000  40.000   0.000     4.000", "  1    2.000  40.000   2.000     2.500"}));
    folder.write(
        "out/DEM_interpolated.out",
        densified(
            {"  4  200.000   0.000   0.000     3.000", "  4  202.000   0.000   2.000     3.000",
             "  3  100.000   0.000   0.000     5.000", "  3  101.000   0.000   1.000     2.000",
             "  3  103.000   0.000   3.000     2.000", "  3  104.000   0.000   4.000     5.000",
             "  2   50.000  20.000   0.000     4.000", "  1    0.000  40.000   0.000     4.000",
             "  1    2.000  40.000   2.000     3.000"}));
}

struct Visit {
    int32_t section;
    bool surveyedListed;
    bool demListed;
    int32_t surveyedPoints;
    int32_t demPoints;
    SectionResult result;
    Thalweg thalweg;
    Thalweg lowerThalweg;
};

std::vector<Visit> visitsOf(const RunFolder& folder, SectionCounts& counts) {
    std::vector<Visit> visits;
    SectionVisitor visitor;
    visitor.start = [&](const SectionCounts& c) {
        counts = c;
        visits.clear();
    };
    visitor.visit = [&](const SectionReading& s) {
        visits.push_back({s.section, s.surveyedListed, s.demListed, s.surveyed.pointCount,
                          s.dem.pointCount, s.result, s.surveyed.thalweg, s.lowerThalweg});
    };
    visitSections(folder, visitor, VisitThreads::one);
    return visits;
}

TEST(RunReadingTest, VisitsEverySectionFromTheHighestDownWithTheStoresValues) {
    TempFolder folder;
    writeRunFolder(folder);
    InFolder in(folder);
    RunFolder run = openRunFolder();
    EXPECT_EQ(run.files[RunFile::demDensified], "out/DEM_interpolated.out");
    SectionCounts counts{};
    std::vector<Visit> visits = visitsOf(run, counts);
    EXPECT_EQ(counts.surveyed, 3);
    EXPECT_EQ(counts.dem, 4);
    RunStore store = readRunStore(run);
    ASSERT_EQ(visits.size(), 4u);
    for (std::size_t i = 0; i < visits.size(); ++i) {
        const Visit& v = visits[i];
        int32_t s = 4 - static_cast<int32_t>(i);
        EXPECT_EQ(v.section, s);
        EXPECT_EQ(v.surveyedListed, s <= 3);
        EXPECT_TRUE(v.demListed);
        EXPECT_EQ(v.surveyedPoints, store.surveyedSet.section(s).pointCount);
        EXPECT_EQ(v.demPoints, store.demSet.section(s).pointCount);
        const SectionResult& r = store.results.of(s);
        EXPECT_EQ(v.result.minLevel, r.minLevel) << s;
        EXPECT_EQ(v.result.bankLevel, r.bankLevel) << s;
        EXPECT_EQ(v.result.wetWidth, r.wetWidth) << s;
        EXPECT_EQ(v.result.demArea, r.demArea) << s;
        EXPECT_EQ(v.result.surveyedArea, r.surveyedArea) << s;
        EXPECT_EQ(v.result.nearFirst, r.nearFirst) << s;
        EXPECT_EQ(v.result.nearLast, r.nearLast) << s;
        Thalweg lower = s > 1 ? store.surveyedSet.section(s - 1).thalweg : Thalweg{};
        EXPECT_EQ(v.lowerThalweg.x, lower.x) << s;
        EXPECT_EQ(v.lowerThalweg.z, lower.z) << s;
    }
    // Section 3 as the DEM analysis works it out: wet width 3, DEM area 4.5.
    EXPECT_EQ(visits[1].result.wetWidth, 3.0);
    EXPECT_EQ(visits[1].result.demArea, 4.5);
    EXPECT_EQ(visits[1].thalweg.x, 101.0);
    // Section 2 has no surveyed points: its thalweg is (0, 0, 0).
    EXPECT_EQ(visits[1].lowerThalweg.x, 0.0);
    EXPECT_EQ(visits[2].surveyedPoints, 0);
}

TEST(RunReadingTest, NamesTheFileThatCannotBeRead) {
    TempFolder folder;
    InFolder in(folder);
    try {
        openRunFolder();
        FAIL() << "a folder without Trelvane.txt was read";
    } catch (const RunFolderError& error) {
        EXPECT_EQ(error.message.rfind("cannot read the run configuration Trelvane.txt in the "
                                      "working directory: ",
                                      0),
                  0u)
            << error.message;
    }
    writeRunFolder(folder);
    std::filesystem::remove(folder.path() / "out/DEM_interpolated.out");
    RunFolder run = openRunFolder();
    SectionCounts counts{};
    try {
        visitsOf(run, counts);
        FAIL() << "a folder without its DEM file was read";
    } catch (const RunFolderError& error) {
        EXPECT_EQ(
            error.message.rfind(
                "cannot read out/DEM_interpolated.out (run trelvane in this folder first): ", 0),
            0u)
            << error.message;
    }
}

}  // namespace
}  // namespace trelvane
