/*
 * Checks the reading of a finished run folder, in which every section is visited with its surveyed
 * and DEM profiles and its results. The tests write the densified files by hand, make the folder
 * the working directory, open the run and collect what a SectionVisitor is given. The reference is
 * the full store, which holds the whole run in memory: the visits must show the same values,
 * counts and errors, with one thread or with several. Files of unusual form, such as a section
 * that comes back or a record on two lines, go through the same comparison.
 */
#include "reading/run_reading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "reading/run_completeness.h"
#include "support/program_run.h"

namespace trelvane {
namespace {

using testing::crlfLines;
using testing::runConfig;
using testing::TempFolder;

// Works in a folder of its own for the length of a test.
class InFolder {
  public:
    // The run's file names are relative, so the tests have to stand in the folder. The working
    // directory belongs to the whole process. Make this object after its TempFolder, so that it is
    // destroyed first and the process has left the folder before that goes.
    explicit InFolder(const TempFolder& folder) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder.path());
    }
    ~InFolder() { std::filesystem::current_path(before_); }

  private:
    std::filesystem::path before_;
};

// Puts the heading line before the records and ends the lines with CR LF, as in a densified file.
std::string densified(const std::vector<std::string>& records) {
    std::vector<std::string> lines{"CS X Y STATION Z"};
    lines.insert(lines.end(), records.begin(), records.end());
    return crlfLines(lines);
}

// Surveyed sections 3 and 1 (2 is missing), DEM sections 4..1: four visits.
void writeRunFolder(const TempFolder& folder) {
    // Only the configuration and the two densified files are written. The point files s.txt and
    // d.txt that it names do not exist, so there is no input to count records from.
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

// Holds copies of what a visit showed, so that the tests can look at it after the reading has
// ended.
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
    // Empties the list, so that if a reading starts over, only the visits after the last start are
    // kept.
    visitor.start = [&](const SectionCounts& c) {
        counts = c;
        visits.clear();
    };
    visitor.visit = [&](const SectionReading& s) {
        visits.push_back({s.section, s.surveyedListed, s.demListed, s.surveyed.pointCount,
                          s.dem.pointCount, s.result, s.surveyed.thalweg, s.lowerThalweg});
    };
    // With one thread the visits come one after another, so the list needs no lock and its order
    // can be checked.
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
    // The count is the highest section number, not the number of sections that have records: the
    // surveyed file holds only sections 3 and 1 and still counts 3.
    EXPECT_EQ(counts.surveyed, 3);
    EXPECT_EQ(counts.dem, 4);
    // The same folder read whole into memory gives the values that each visit is compared with.
    RunStore store = readRunStore(run);
    ASSERT_EQ(visits.size(), 4u);
    for (std::size_t i = 0; i < visits.size(); ++i) {
        const Visit& v = visits[i];
        // The visits go down from the highest section, so index 0 is section 4 and index 3 is
        // section 1.
        int32_t s = 4 - static_cast<int32_t>(i);
        EXPECT_EQ(v.section, s);
        // Section 2 is listed although it has no surveyed points, because its number is within the
        // count. Section 4 is beyond it.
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
        // The lower section is the one numbered one less, whether it has points or not. Section 1
        // has none below it and must show a default Thalweg.
        Thalweg lower = s > 1 ? store.surveyedSet.section(s - 1).thalweg : Thalweg{};
        EXPECT_EQ(v.lowerThalweg.x, lower.x) << s;
        EXPECT_EQ(v.lowerThalweg.z, lower.z) << s;
    }
    // Section 3 as the DEM analysis works it out: wet width 3, DEM area 4.5.
    EXPECT_EQ(visits[1].result.wetWidth, 3.0);
    EXPECT_EQ(visits[1].result.demArea, 4.5);
    // The points at x 101 and x 103 share the lowest level of 1.000, and the first of them is the
    // thalweg.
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
        // Searching backwards from position 0 can match only at the start, so this checks the
        // beginning of the message. The reason that follows it comes from the system and is left
        // open.
        EXPECT_EQ(error.message.rfind("cannot read the run configuration Trelvane.txt in the "
                                      "working directory: ",
                                      0),
                  0u)
            << error.message;
    }
    // The same folder now gets all its files and then loses one, so the configuration can be read
    // and the DEM file cannot.
    writeRunFolder(folder);
    std::filesystem::remove(folder.path() / "out/DEM_interpolated.out");
    // Opening succeeds without the DEM file. The error comes only when the sections are visited.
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

// The records of a section of n points along y = 100 s, a channel whose
// bottom lies at 1 + depth offset; a file as the densifier writes them.
std::vector<std::string> channel(int section, int n, double bottom) {
    // Points stand 0.5 apart in x and station. Both sections of a pair can thus be given different
    // numbers of points and still start at the same x, which is 10 times the section number.
    std::vector<std::string> lines;
    for (int j = 0; j < n; ++j) {
        double x = section * 10.0 + j * 0.5;
        // A parabola whose lowest point is j = n / 2, with the level `bottom` itself. With 30
        // points the first lies 15 steps away, so it is 225 * 0.01 = 2.25 higher. The product is
        // taken in int, which is enough for the 10001 points used below: 5000 * 5000 is 25
        // million.
        double z = bottom + (j - n / 2) * (j - n / 2) * 0.01;
        char line[80];
        // These are the columns of the densified files: three characters for the section, then a
        // blank and nine characters for each real. A level too wide for its column makes the line
        // longer, and the buffer has room for that.
        std::snprintf(line, sizeof line, "%3d %9.3f %9.3f %9.3f %9.3f", section, x, section * 100.0,
                      j * 0.5, z);
        lines.push_back(line);
    }
    return lines;
}

// Joins the parts in the order given and sorts nothing, so a case can bring a section back later
// or put the sections out of order.
std::vector<std::string> joined(const std::vector<std::vector<std::string>>& parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The record at `index` with a line end between its second and third field,
// which the run's reader reads past as any blank.
std::vector<std::string> onTwoLines(std::vector<std::string> lines, std::size_t index) {
    std::string& line = lines[index];
    // Steps over the leading blanks, the first field and the blanks after it, which leads to the
    // start of the second field. The blank that ends this field then becomes the line feed, so the
    // text keeps its length and the file has one line more than it has records.
    std::size_t secondField =
        line.find_first_not_of(' ', line.find(' ', line.find_first_not_of(' ')));
    line[line.find(' ', secondField)] = '\n';
    return lines;
}

struct UnusualCase {
    const char* name;
    std::vector<std::string> surveyed;
    std::vector<std::string> dem;
    std::string surveyedTail;  // bytes after the last record
};

// GoogleTest finds this function by the type of its argument and uses it to print a parameter. The
// name stands for the case, whose records may run to thousands of lines.
void PrintTo(const UnusualCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case pairs a surveyed file with a DEM file, and most share a DEM of sections 4 to 1 with
// 30, 40, 25 and 30 points. The sections usually come in falling order, and the unusual cases
// break one habit at a time.
std::vector<UnusualCase> unusualCases() {
    std::vector<std::string> dem = joined(
        {channel(4, 30, 2.0), channel(3, 40, 2.5), channel(2, 25, 1.5), channel(1, 30, 2.0)});
    // In SplitSection, section 3 comes back after section 2; in OutOfOrder, 2 stands before 3. A
    // section holds too many points at 10001. Index 17 for the record on two lines is the 18th of
    // the 30 records of section 3, so the break falls inside a section and not at its edge.
    return {
        {"Regular", joined({channel(4, 31, 1.0), channel(3, 50, 1.2), channel(1, 21, 0.5)}), dem,
         ""},
        {"SplitSection",
         joined(
             {channel(3, 30, 1.0), channel(2, 20, 1.1), channel(3, 10, 0.2), channel(1, 21, 0.5)}),
         dem, ""},
        {"OutOfOrder", joined({channel(2, 30, 1.0), channel(3, 20, 1.1), channel(1, 21, 0.5)}), dem,
         ""},
        {"RecordsOfSectionZero",
         joined({channel(3, 30, 1.0),
                 {"  0     0.000     0.000     0.000     0.000"},
                 channel(3, 5, 0.1),
                 channel(1, 21, 0.5)}),
         dem, ""},
        {"FlatDemSection", joined({channel(2, 30, 1.0), channel(1, 21, 0.5)}),
         joined({channel(2, 12, 6.0), channel(1, 2, 4.0)}), ""},
        {"NoSurveyedRecords", {}, dem, ""},
        {"CtrlZAfterTheRecords", joined({channel(3, 30, 1.0), channel(1, 21, 0.5)}), dem,
         "\x1a\r\n"},
        {"MorePointsThanASectionHolds", joined({channel(1, 10001, 0.5)}), dem, ""},
        {"ARecordOnTwoLines", onTwoLines(joined({channel(3, 30, 1.0), channel(1, 21, 0.5)}), 17),
         dem, ""},
    };
}

// Everything that the visit of a section shows.
struct SectionSeen {
    bool surveyedListed = false;
    bool demListed = false;
    std::vector<std::vector<double>> surveyed;  // x, y, station, z of each point
    std::vector<std::vector<double>> dem;
    std::vector<double> levels;  // minZ of both, thalweg, lower thalweg
    std::vector<double> result;
    // Two numbers for each interval between DEM points: the station where it ends and its wet
    // flag.
    std::vector<double> wetMask;
    // Compares every member exactly, without a tolerance. The ways of reading must give the same
    // doubles, not merely close ones.
    bool operator==(const SectionSeen&) const = default;
};

std::vector<std::vector<double>> pointsSeen(const SectionProfile& p) {
    std::vector<std::vector<double>> points;
    // Points are numbered from 1 to pointCount, both included, and a section without points gives
    // an empty list.
    for (int32_t j = 1; j <= p.pointCount; ++j)
        points.push_back({p.point(j).x, p.point(j).y, p.point(j).station, p.point(j).z});
    return points;
}

SectionSeen seen(const SectionReading& s) {
    SectionSeen v;
    v.surveyedListed = s.surveyedListed;
    v.demListed = s.demListed;
    v.surveyed = pointsSeen(s.surveyed);
    v.dem = pointsSeen(s.dem);
    const Thalweg& t = s.surveyed.thalweg;
    const Thalweg& l = s.lowerThalweg;
    v.levels = {s.surveyed.minZ, s.dem.minZ, t.x, t.y, t.z, l.x, l.y, l.z};
    const SectionResult& r = s.result;
    // The two near values are integers and are turned into double, so that one list can hold the
    // whole result. A field added to SectionResult is compared only once it is listed here.
    v.result = {r.minLevel,          r.demFirst.x,       r.demFirst.z,  r.demLast.x,
                r.demLast.z,         r.bankLevel,        r.wetWidth,    r.demArea,
                double(r.nearFirst), double(r.nearLast), r.surveyedArea};
    // There is one interval fewer than there are points, so the loop stops before pointCount: 12
    // points give 11 entries and 22 numbers. A section of no points or of one gives none.
    for (int32_t j = 1; j < s.dem.pointCount; ++j) {
        v.wetMask.push_back(s.wetTable.entry(j).endStation);
        v.wetMask.push_back(s.wetTable.entry(j).wetFlag);
    }
    return v;
}

struct AllSeen {
    SectionCounts counts{};
    int starts = 0;
    std::map<int32_t, SectionSeen> sections;
    // Section numbers in the order of their visits. With several threads this order is left to
    // chance, so it is compared for one thread only.
    std::vector<int32_t> order;
};

// The visitor keeps a reference to `all`, which must outlive each reading that uses the visitor.
SectionVisitor recorder(AllSeen& all) {
    SectionVisitor v;
    v.start = [&all](const SectionCounts& c) {
        all.counts = c;
        ++all.starts;
        // Sections from before a new start must not stay, or one that the new pass lacks would
        // still be found in the map.
        all.sections.clear();
        all.order.clear();
    };
    v.visit = [&all](const SectionReading& s) {
        // Several threads may call the visit at once, and the map and the list are shared by them.
        // The mutex is static, so all recorders share the same one.
        static std::mutex mutex;
        // The copy is made before the lock is taken, since it touches only the reading of this
        // call. The lock then covers just the short step of storing it.
        SectionSeen one = seen(s);
        std::lock_guard lock(mutex);
        // The section number is the key, so the map comes out the same whatever order the threads
        // finish in.
        all.sections[s.section] = std::move(one);
        all.order.push_back(s.section);
    };
    return v;
}

// The reading counts the densified files' lines as it reads them, for the
// check that the run finished: it refuses what that check refuses, with its
// message, also where a record stands on two lines and so the line count is
// not the record count.
TEST(RunReadingTest, RefusesAnUnfinishedRunAsTheCheckDoes) {
    const std::string surveyedLine = "  3     0.000     0.000     0.000     1.000";
    // A single record with a line feed after its second field. The file then has three lines below
    // its heading for only two records.
    const std::string splitLine = "  3     0.000\n    0.000     0.000     1.000";
    const std::string lastLine = "  1     0.000     0.000     0.000     1.000";
    struct Case {
        const char* name;
        std::vector<std::string> surveyed;
        // Whether the check is expected to accept the run, that is, to give no reason.
        bool finished;
    } cases[] = {
        {"as the input gives", {surveyedLine, lastLine}, true},
        {"a record short", {lastLine}, false},
        {"a record on two lines", {splitLine, lastLine}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("Trelvane.txt", runConfig("", "out/", "s.txt", "d.txt"));
        // One point in each of sections 3 and 1: a densified record each.
        folder.write("s.txt", "h\n3 0 0 0 1\n1 0 0 0 1\n");
        folder.write("out/SURVEYED_interpolated.out", densified(c.surveyed));
        // No d.txt is written, so only the surveyed file has an input whose records can be
        // counted.
        folder.write("out/DEM_interpolated.out", densified(channel(1, 5, 0.5)));
        InFolder in(folder);
        RunFolder run = openRunFolder();
        // The check on its own gives the message that the reading must repeat below, so the text
        // is not fixed here.
        std::optional<std::string> reason = unfinishedRun(run.files, run.threads);
        ASSERT_EQ(!c.finished, reason.has_value());
        for (VisitThreads threads : {VisitThreads::one, VisitThreads::run}) {
            AllSeen got;
            try {
                visitSections(run, recorder(got), threads);
                // Reached only if the reading raised no error, which is right for the finished
                // case alone.
                EXPECT_TRUE(c.finished);
            } catch (const RunFolderError& error) {
                EXPECT_EQ(reason.value_or(""), error.message);
            }
        }
    }
}

// Sets environment variables for the length of a test.
class Environment {
  public:
    // Each old value is noted before the new one is set. It is copied into a string, because the
    // pointer from getenv may no longer hold once setenv has changed the variable.
    explicit Environment(const std::map<std::string, std::string>& values) {
        for (const auto& [name, value] : values) {
            const char* before = std::getenv(name.c_str());
            before_[name] = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~Environment() {
        // A variable that was not set before is removed and not set to an empty text, since a
        // program can tell the two apart. The values are put back also when a failed assertion
        // leaves the test early.
        for (const auto& [name, value] : before_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> before_;
};

// Has no state of its own. It gives each unusual case a test of its own name.
class UnusualFilesTest : public ::testing::TestWithParam<UnusualCase> {};

TEST_P(UnusualFilesTest, EveryWindowAndThreadCountSeesWhatTheFullStoreHolds) {
    const UnusualCase& c = GetParam();
    TempFolder folder;
    folder.write("Trelvane.txt", runConfig("", "out/", "s.txt", "d.txt"));
    // The tail goes after the last line end as plain bytes, without a line end of its own.
    folder.write("out/SURVEYED_interpolated.out", densified(c.surveyed) + c.surveyedTail);
    folder.write("out/DEM_interpolated.out", densified(c.dem));
    InFolder in(folder);
    RunFolder run = openRunFolder();
    // What the full store shows is the expected result for all the readings below, so the test
    // needs no values worked out by hand.
    AllSeen expected;
    try {
        visitRunStore(readRunStore(run), recorder(expected));
    } catch (const RunFolderError& error) {
        // A file the run cannot load gives the loading's error, however it is read.
        for (VisitThreads threads : {VisitThreads::one, VisitThreads::run}) {
            AllSeen got;
            try {
                visitSections(run, recorder(got), threads);
                ADD_FAILURE() << "no error";
            } catch (const RunFolderError& same) {
                EXPECT_EQ(error.message, same.message);
            }
        }
        // There is nothing to compare for a file that the store cannot load: the case ends once
        // both ways of visiting have given the same error.
        return;
    }
    // Without this, a store and a reading that both showed nothing would count as equal.
    ASSERT_FALSE(expected.sections.empty());
    for (const char* chunk : {"200", "1000", "524288"}) {
        for (const char* threads : {"1", "3"}) {
            // Made anew for each pair of values and undone at the end of the round, so no round
            // sees the settings of another. It is in place before the visit starts, because the
            // environment must not be changed while other threads read it.
            Environment environment(
                {{"TRELVANE_THREADS", threads}, {"TRELVANE_CHUNK_BYTES", chunk}});
            for (VisitThreads visit : {VisitThreads::one, VisitThreads::run}) {
                SCOPED_TRACE(std::string("chunk ") + chunk + ", threads " + threads);
                // A fresh record for each of the 3 * 2 * 2 = 12 readings, so nothing is carried
                // over from one to the next.
                AllSeen got;
                visitSections(run, recorder(got), visit);
                EXPECT_EQ(expected.counts.surveyed, got.counts.surveyed);
                EXPECT_EQ(expected.counts.dem, got.counts.dem);
                // The maps are compared inside EXPECT_TRUE, which reports only that they differ.
                // EXPECT_EQ would try to print both of them with all their points.
                EXPECT_TRUE(expected.sections == got.sections);
                if (visit == VisitThreads::one) {
                    std::vector<int32_t> down;
                    // Every number from the highest down to 1 must be visited, also those that
                    // have no records in either file.
                    for (int32_t s = got.counts.visited(); s >= 1; --s) down.push_back(s);
                    EXPECT_EQ(down, got.order);
                }
            }
        }
    }
}

// GoogleTest builds the test names from this text, so a new case needs a name of its own made of
// letters and digits, without blanks.
INSTANTIATE_TEST_SUITE_P(Reading, UnusualFilesTest, ::testing::ValuesIn(unusualCases()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace trelvane
