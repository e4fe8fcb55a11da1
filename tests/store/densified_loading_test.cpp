/*
 * Loads small densified files from disk and checks the resulting store: how runs of records become
 * sections, which level becomes the minimum and the thalweg, and which records end the load with a
 * RunError. Each test starts from a zero-filled ProfileSet, so a field that the loading leaves
 * alone reads as zero. Tests call load(), or messageOfLoading() around it where the text of the
 * error is what counts.
 */
#include "store/densified_loading.h"

#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/zero_filled.h"
#include "textio/run_error.h"

namespace trelvane {
namespace {

using testing::crlfLines;
using testing::TempFolder;
using testing::ZeroFilled;

// The checks after loadProfileSet run only when it returns; a RunError skips them and goes to the
// caller, and the folder is removed either way.
void load(const std::string& bytes, ProfileSet& set, bool keepThalweg) {
    TempFolder folder;
    folder.write("densified.out", bytes);
    TextFile file;
    openDensifiedFile(file, (folder.path() / "densified.out").string());
    loadProfileSet(file, set, keepThalweg, readRunThreads());
    EXPECT_TRUE(atEndOfFile(file));
    EXPECT_EQ(FileMode::reading, file.mode);
}

TEST(DensifiedLoading, FillsSectionsInFileOrder) {
    ZeroFilled<ProfileSet> set;
    // The first line is skipped as a header. In the records, "3 2 3 1 4" is section 3, x 2, y 3,
    // station 1, z 4.
    load(crlfLines({"header", "  3 1 2 0 5", "  3 2 3 1 4", "  3 3 4 2 4", "  3 4 5 3 6",
                    "  2 7 8 0 9", "  1 9 9 0 1e9"}),
         *set, true);
    EXPECT_EQ(3, set->sectionCount);
    const SectionProfile& three = set->section(3);
    EXPECT_EQ(4, three.pointCount);
    EXPECT_EQ(4.0, three.minZ);
    EXPECT_EQ(3.0, three.point(3).x);
    // Equal lowest levels keep the first point as the thalweg.
    EXPECT_EQ(4.0, three.thalweg.z);
    EXPECT_EQ(2.0, three.thalweg.x);
    EXPECT_EQ(3.0, three.thalweg.y);
    // A single record is a section of one point.
    EXPECT_EQ(1, set->section(2).pointCount);
    EXPECT_EQ(9.0, set->section(2).minZ);
    EXPECT_EQ(7.0, set->section(2).thalweg.x);
    // A z of 1e9 or more never becomes the minimum or the thalweg.
    EXPECT_EQ(1e9, set->section(1).minZ);
    EXPECT_EQ(0.0, set->section(1).thalweg.x);
    // Places beyond pointCount and unused sections stay zero.
    EXPECT_EQ(0.0, three.point(5).x);
    EXPECT_EQ(0, set->section(4).pointCount);
    EXPECT_EQ(0.0, set->section(4).minZ);
}

TEST(DensifiedLoading, LastRunOfASectionWins) {
    ZeroFilled<ProfileSet> set;
    load(crlfLines(
             {"h", "5 1 1 0 3", "5 2 2 1 1", "5 3 3 2 2", "4 0 0 0 0", "5 8 8 0 7", "5 9 9 1 6"}),
         *set, true);
    const SectionProfile& five = set->section(5);
    // The second run starts again at the first place, so the minimum of 1 from the first run is
    // gone and the levels 7 and 6 give 6.
    EXPECT_EQ(2, five.pointCount);
    EXPECT_EQ(6.0, five.minZ);
    EXPECT_EQ(9.0, five.thalweg.x);
    EXPECT_EQ(3.0, five.point(3).x);  // kept from the first run, never read
}

TEST(DensifiedLoading, DemSetKeepsNoThalweg) {
    ZeroFilled<ProfileSet> set;
    load(crlfLines({"h", "1 4 4 0 2"}), *set, false);
    // The minimum is still worked out without a thalweg.
    EXPECT_EQ(2.0, set->section(1).minZ);
    EXPECT_EQ(0.0, set->section(1).thalweg.z);
    EXPECT_EQ(0.0, set->section(1).thalweg.x);
}

TEST(DensifiedLoading, CountIsTheFirstRecordsNumber) {
    // The count is taken from the first record whose section is not 0, not from the highest
    // number: 1, 2, 3 gives 1, and 0, 7, 0, 9 gives 7.
    struct Case {
        const char* name;
        std::string bytes;
        int32_t sectionCount;
    } cases[] = {
        {"header only", crlfLines({"h"}), 0},
        {"ascending sections", crlfLines({"h", "1 0 0 0 0", "2 0 0 0 0", "3 0 0 0 0"}), 1},
        {"section 0 records are left out",
         crlfLines({"h", "0 0 0 0 0", "7 0 0 0 0", "0 0 0 0 0", "9 1 1 1 1"}), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZeroFilled<ProfileSet> set;
        load(c.bytes, *set, true);
        EXPECT_EQ(c.sectionCount, set->sectionCount);
    }
}

TEST(DensifiedLoading, SectionZeroDoesNotBreakARun) {
    ZeroFilled<ProfileSet> set;
    load(crlfLines({"h", "2 1 1 0 5", "0 0 0 0 0", "2 2 2 1 4"}), *set, true);
    // Had the section 0 record ended the run, the second record would have started section 2
    // afresh and left one point.
    EXPECT_EQ(2, set->section(2).pointCount);
    EXPECT_EQ(4.0, set->section(2).minZ);
}

// An empty result means that the load finished; exceptions other than RunError pass through.
std::string messageOfLoading(const std::string& bytes) {
    ZeroFilled<ProfileSet> set;
    try {
        load(bytes, *set, true);
    } catch (const RunError& error) {
        return error.message;
    }
    return "";
}

TEST(DensifiedLoading, RecordsWithoutAPlaceInTheStoreStopTheRun) {
    std::string tooMany = "h\r\n";
    // The <= makes one record more than a section holds, 10001 in all.
    for (int i = 0; i <= MaxPointsPerSection; ++i) tooMany += "17 1 1 1 1\r\n";
    struct Case {
        std::string bytes;
        const char* message;
    } cases[] = {
        {crlfLines({"h", "2001 0 0 0 0"}), "Section number 2001 is outside 1..2000"},
        {crlfLines({"h", "1 0 0 0 0", "-1 0 0 0 0"}), "Section number -1 is outside 1..2000"},
        {tooMany, "Section 17 has more than 10000 points"},
        {crlfLines({"h", "2000 0 0 0 0"}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.message, messageOfLoading(c.bytes));
    }
    tooMany.resize(tooMany.size() - std::string("17 1 1 1 1\r\n").size());
    EXPECT_EQ("", messageOfLoading(tooMany));  // exactly 10000 points fit
}

}  // namespace
}  // namespace trelvane
