// The run on several threads against the plain sequential run
// (TRELVANE_THREADS=1), over the built program: every file of the folder, the
// console, the error report and the exit status, byte for byte. Tiny chunks put
// chunk edges on every record, so that they fall inside sections, on section
// changes, on a failing record, beside a Ctrl-Z, a lone CR, a record spread
// over two lines and the last record; the inputs are large enough that the
// densified files are written out in several buffers. Each run on threads is
// also seen to have done its work there, step by step.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "support/program_run.h"
#include "support/thread_settings.h"

namespace trelvane {
namespace {

using testing::ProgramResult;
using testing::runConfig;
using testing::RunOptions;
using testing::TempFolder;

using Records = std::vector<std::string>;

// Sections count down from `sections` to 1, each of `points` points across a
// channel; coordinates with two and three decimals, many of whose twentieths
// lie near a rounding tie, and six-digit eastings that widen their field.
Records riverRecords(int sections, int points, int depthOffset) {
    Records records;
    for (int s = sections; s >= 1; --s) {
        for (int p = 0; p < points; ++p) {
            int across = p * 100 + (s * 37) % 13;
            int level = 2000 + (p - points / 2) * (p - points / 2) * 7 + depthOffset + s % 5;
            char line[128];
            std::snprintf(line, sizeof line, "%d %d.%02d %d.%03d %d.%d %d.%02d", s,
                          548000 + s * 3 + p / 10, (p * 31 + s) % 100, 617000 + s * 11,
                          (across * 7) % 1000, across / 10, across % 10, level / 100, level % 100);
            records.push_back(line);
        }
    }
    return records;
}

std::string pointFile(const Records& records) {
    Records lines{"CS X Y Station Z"};
    lines.insert(lines.end(), records.begin(), records.end());
    return testing::crlfLines(lines);
}

// 2400 records, 60 sections of 40 points: about 2.1 MB densified.
const Records Surveyed = riverRecords(60, 40, -300);
const Records Dem = riverRecords(60, 40, 0);

Records with(Records records, std::size_t i, const std::string& record) {
    records[i] = record;
    return records;
}

// The bytes of the point file with `bytes` put in front of record i's line.
std::string insertedBefore(const Records& records, std::size_t i, const std::string& bytes) {
    std::string file = pointFile(records);
    std::size_t at = file.find(records[i] + "\r\n");
    return file.insert(at, bytes);
}

struct ParallelCase {
    const char* name;
    const char* outcome;  // line 2 of the report; empty for a complete run
    // The steps that work on threads before the run ends: with tiny chunks,
    // every step whose files or sections hold more than a few records.
    const char* pathsOnThreads;
    std::function<std::string()> surveyed;
    std::function<std::string()> dem;
    std::function<long()> fileSizeLimit = [] { return 0L; };
};

std::string rejectedAfterTheFirstWrite() {
    return pointFile(with(Surveyed, 1600, "20 548015.5 617055.5 1 19,5"));
}

long firstWriteEnd();

const char* const AllSteps = "densify\ndensify\nload\nload\nwalk\nwalk\nwalk\n";
const char* const SurveyedDensified = "densify\n";
const char* const BothDensified = "densify\ndensify\n";

const ParallelCase Cases[] = {
    {"CompleteRun", "", AllSteps, [] { return pointFile(Surveyed); },
     [] { return pointFile(Dem); }},
    // The records behind the Ctrl-Z are never densified.
    {"CtrlZInsideASection", "", AllSteps, [] { return insertedBefore(Surveyed, 1501, "\x1a"); },
     [] { return pointFile(Dem); }},
    {"CtrlZOnASectionChange", "Invalid floating point operation.", AllSteps,
     [] { return pointFile(Surveyed); }, [] { return insertedBefore(Dem, 1600, "\x1a"); }},
    // A CR without its LF separates numbers like a blank.
    {"LoneCRsBetweenRecords", "", AllSteps,
     [] {
         std::string file = pointFile(Surveyed);
         for (std::size_t at = 0; (at = file.find("\r\n1 ", at + 1)) != std::string::npos;) {
             file.erase(at + 1, 1);
         }
         return file;
     },
     [] { return pointFile(Dem); }},
    {"RecordSpreadOverTwoLines", "", AllSteps,
     [] {
         Records records = Surveyed;
         records[1200].replace(records[1200].find(' '), 1, "\r\n");
         records[2399].replace(records[2399].rfind(' '), 1, "\n\t");
         return pointFile(records);
     },
     [] { return pointFile(Dem); }},
    {"LastRecordWithoutALineEnd", "", AllSteps, [] { return pointFile(Surveyed); },
     [] {
         std::string file = pointFile(Dem);
         return file.substr(0, file.size() - 2);
     }},
    {"BlankLineAfterTheLastRecord", "", AllSteps, [] { return pointFile(Surveyed) + "\r\n"; },
     [] { return pointFile(Dem) + "  "; }},
    {"EverySectionOfOnePoint", "Invalid floating point operation.", AllSteps,
     [] {
         Records records = riverRecords(2000, 1, 0);
         return pointFile(Records(records.begin(), records.begin() + 1999)) + "1 0 0 0 0\r\n";
     },
     [] { return pointFile(Dem); }},
    {"RejectedTokenLateInTheSurveyedFile", "Invalid numeric input.", SurveyedDensified,
     [] { return pointFile(with(Surveyed, 2201, "5 548015.5 617055.5 1,5 19.5")); },
     [] { return pointFile(Dem); }},
    {"RejectedTokenOnASectionChange", "Invalid numeric input.", SurveyedDensified,
     [] { return pointFile(with(Surveyed, 1600, "20.0 548015.5 617055.5 1 19.5")); },
     [] { return pointFile(Dem); }},
    {"RejectedTokenLateInTheDemFile", "Invalid numeric input.", BothDensified,
     [] { return pointFile(Surveyed); }, [] { return pointFile(with(Dem, 2000, "10 x 0 0 0")); }},
    {"RejectedFirstRecord", "Invalid numeric input.", SurveyedDensified,
     [] { return pointFile(with(Surveyed, 0, "60 1e 0 0 0")); }, [] { return pointFile(Dem); }},
    {"RejectedLastRecord", "Invalid numeric input.", BothDensified,
     [] { return pointFile(Surveyed); }, [] { return pointFile(with(Dem, 2399, "1 0 0 0 -")); }},
    // The conversion of a token traps while it is read.
    {"TokenBeyondTheDoubleRange", "Floating point overflow.", SurveyedDensified,
     [] { return pointFile(with(Surveyed, 1777, "16 548015.5 1e400 0 19.5")); },
     [] { return pointFile(Dem); }},
    // The segment's arithmetic traps: its delta, then a step of it, overflows.
    {"DeltaOverflowsInASegment", "Floating point overflow.", SurveyedDensified,
     [] {
         Records records = Surveyed;
         records[1900] = "13 1e308 0 0 0";
         records[1901] = "13 -1e308 0 0 0";
         return pointFile(records);
     },
     [] { return pointFile(Dem); }},
    {"StepOverflowsInASegment", "Floating point overflow.", BothDensified,
     [] { return pointFile(Surveyed); },
     [] {
         Records records = Dem;
         records[2100] = "8 0 0 0 1e308";
         records[2101] = "8 0 0 0 1.7e308";
         return pointFile(records);
     }},
    // A file that can grow no further fails the first write of its buffer when
    // the limit stops one byte short of its end, and else the run reads on to
    // the rejected token: the parallel run must write the same pieces.
    {"FileFullInTheFirstWrite", "I/O error 27.", SurveyedDensified, rejectedAfterTheFirstWrite,
     [] { return pointFile(Dem); }, [] { return firstWriteEnd() - 1; }},
    {"FileFullJustAfterTheFirstWrite", "Invalid numeric input.", SurveyedDensified,
     rejectedAfterTheFirstWrite, [] { return pointFile(Dem); }, firstWriteEnd},
    {"HeaderOnly", "", "densify\nload\nwalk\n", [] { return std::string("CS X Y Station Z\r\n"); },
     [] { return pointFile(Dem); }},
};

void PrintTo(const ParallelCase& c, std::ostream* os) {
    *os << c.name;
}

testing::FolderCase folderCase(const ParallelCase& c) {
    testing::FolderCase folderCase;
    folderCase.writeInputs = [&c](const TempFolder& folder) {
        folder.write("Trelvane.txt", runConfig("in/", "out/", "s.txt", "d.txt"));
        folder.write("in/s.txt", c.surveyed());
        folder.write("in/d.txt", c.dem());
        folder.write("out/.keep", "");
    };
    folderCase.options.fileSizeLimit = c.fileSizeLimit();
    return folderCase;
}

// Where the sequential run's first write of the surveyed densified file ends:
// the smallest file size limit at which the run reads on to the rejected token
// instead of failing that write.
long firstWriteEnd() {
    static const long end = [] {
        ParallelCase probe{"probe", "", "", rejectedAfterTheFirstWrite,
                           [] { return pointFile(Dem); }};
        auto readsOn = [&](long limit) {
            probe.fileSizeLimit = [limit] { return limit; };
            return runFolderCase(folderCase(probe), testing::threadSettings().front())
                       .program.standardError.find("Invalid numeric input") != std::string::npos;
        };
        long low = 1;         // fails the write
        long high = 4 << 20;  // reads on
        EXPECT_FALSE(readsOn(low));
        EXPECT_TRUE(readsOn(high));
        while (high - low > 1) {
            long middle = low + (high - low) / 2;
            (readsOn(middle) ? high : low) = middle;
        }
        return high;
    }();
    return end;
}

class ParallelRunTest : public ::testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelRunTest, GivesTheSequentialRunByteForByte) {
    const ParallelCase& c = GetParam();
    std::vector<testing::ThreadSetting> settings = testing::threadSettings();
    // Chunks of ten records, and the default chunk size.
    settings.push_back({"FourThreadsChunksOfTenRecords",
                        {{"TRELVANE_THREADS", "4"}, {"TRELVANE_CHUNK_BYTES", "9000"}}});
    settings.push_back(
        {"FourThreadsDefaultChunks", {{"TRELVANE_THREADS", "4"}, {"TRELVANE_CHUNK_BYTES", ""}}});
    testing::FolderRun sequential = expectEverySettingGivesTheSequentialRun(
        folderCase(c), settings, [&](const testing::ThreadSetting& setting) -> std::string {
            if (setting.environment.at("TRELVANE_THREADS") == "1") return "";
            // With chunks of 128 KiB the surveyed file of 2000 records is too
            // small for the loading, and its sections for the alignment.
            bool defaultChunks = setting.environment.at("TRELVANE_CHUNK_BYTES").empty();
            if (defaultChunks && std::string(c.name) == "EverySectionOfOnePoint") {
                return "densify\ndensify\nload\nwalk\n";
            }
            return c.pathsOnThreads;
        });
    // The case is what its name says: it completes, or stops with its report.
    if (*c.outcome == '\0') {
        EXPECT_EQ(0, sequential.program.exitStatus) << sequential.program.standardError;
    } else {
        std::string report = sequential.program.standardError;
        EXPECT_EQ(std::string(c.outcome) + "\r\n\r\n", report.substr(report.find("\r\n") + 2));
    }
}

INSTANTIATE_TEST_SUITE_P(Run, ParallelRunTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ParallelCase>& test) {
                             return std::string(test.param.name);
                         });

}  // namespace
}  // namespace trelvane
