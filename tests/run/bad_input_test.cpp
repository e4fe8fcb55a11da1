// Input point files that are wrong or odd, run through the built program:
// each case either stops the run with its report after exactly the console
// lines and files that come before the bad record, or completes with the
// results of the plain input. Every case runs with each thread setting, and
// gives the same results with each.
#include <gtest/gtest.h>

#include <random>

#include "support/program_run.h"
#include "support/thread_settings.h"

namespace trelvane {
namespace {

using testing::crlfLines;
using testing::ProgramResult;
using testing::runConfig;
using testing::RunOptions;
using testing::TempFolder;
using testing::ThreadSetting;

using Records = std::vector<std::string>;

const Records SurveyedRecords = {"2 0 100 0 5", "2 10 100 10 0", "2 20 100 20 5",
                                 "1 0 0 0 5",   "1 10 0 10 1",   "1 20 0 20 5"};
const Records DemRecords = {"2 0 100 0 5", "2 10 100 10 2", "2 20 100 20 5",
                            "1 0 0 0 5",   "1 10 0 10 3",   "1 20 0 20 5"};

std::string pointFile(const Records& records, const std::string& header = "CS X Y Station Z") {
    Records lines{header};
    lines.insert(lines.end(), records.begin(), records.end());
    return crlfLines(lines);
}

// The records with record i (from 0) replaced.
Records with(Records records, std::size_t i, const std::string& record) {
    records[i] = record;
    return records;
}

const std::string Surveyed = pointFile(SurveyedRecords);
const std::string Dem = pointFile(DemRecords);

std::string randomBytes(std::size_t n) {
    std::mt19937 generator(20240611);  // its sequence is fixed by the standard
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(generator() & 0xFF));
    return bytes;
}

// Section 1 with n points along the x axis, deepest in the middle.
std::string surveyedWithSectionOf(int n) {
    Records records(SurveyedRecords.begin(), SurveyedRecords.begin() + 3);
    for (int j = 0; j < n; ++j) {
        std::string at = std::to_string(j * 20.0 / (n - 1));
        records.push_back("1 " + at + " 0 " + at + (j == n / 2 ? " 1" : " 5"));
    }
    return pointFile(records);
}

const std::string Nul(1, '\0');
const std::string LongLine(3 << 20, 'h');  // three times the text buffer

const char* const SurveyedDensified = "SURVEYED_interpolated.out";
const char* const DemDensified = "DEM_interpolated.out";
const char* const CorrectionsList = "list_of_corrections.out";
const char* const OffsetCsv = "offset.csv";
const char* const ThalwegFile = "thalweg.out";

// A case reads as the plain input with its changes, then what the run does.
struct BadInputCase {
    std::string name;
    std::string surveyed = Surveyed;
    std::string dem = Dem;
    std::string kind;  // of the report; empty when the run completes
    std::string message;
    int consoleLines = 8;
    std::vector<std::string> asInGoodRun;  // files byte for byte as the plain input gives them
    // The file left unfinished by the failure holds the plain input's first lines.
    std::string unfinished;
    int unfinishedLines = 0;
    std::string startsWithFile;  // and that file begins with these bytes
    std::string startsWith;

    explicit BadInputCase(std::string caseName) : name(std::move(caseName)) {}
    BadInputCase& surveyedFile(std::string bytes) { return surveyed = std::move(bytes), *this; }
    BadInputCase& demFile(std::string bytes) { return dem = std::move(bytes), *this; }
    // The report's kind and line 2, after the first `lines` console lines.
    BadInputCase& stops(std::string reportKind, std::string reportMessage, int lines) {
        kind = std::move(reportKind);
        message = std::move(reportMessage);
        consoleLines = lines;
        return *this;
    }
    BadInputCase& sameAsGoodRun(std::vector<std::string> names) {
        return asInGoodRun = std::move(names), *this;
    }
    BadInputCase& leavesUnfinished(std::string file, int lines) {
        unfinished = std::move(file);
        unfinishedLines = lines;
        return *this;
    }
    BadInputCase& begins(std::string file, std::string bytes) {
        startsWithFile = std::move(file);
        startsWith = std::move(bytes);
        return *this;
    }
};

// Record 3 is the first whose reading comes after written records: the
// unfinished densified file keeps the header and the 20 records of segment 1.
BadInputCase rejectedSurveyedToken(const char* name, const std::string& record) {
    return BadInputCase(name)
        .surveyedFile(pointFile(with(SurveyedRecords, 2, record)))
        .stops("FileError", "Invalid numeric input.", 0)
        .leavesUnfinished(SurveyedDensified, 21);
}

Records withSection1(Records records, const Records& section1) {
    for (std::size_t i = 0; i < 3; ++i) records[3 + i] = section1[i];
    return records;
}

Records withSection2(Records records, const Records& section2) {
    for (std::size_t i = 0; i < 3; ++i) records[i] = section2[i];
    return records;
}

const BadInputCase BadInputCases[] = {
    rejectedSurveyedToken("SectionNumberWithADecimalPoint", "2.0 20 100 20 5"),
    rejectedSurveyedToken("SectionNumberTooLarge", "2147483648 20 100 20 5"),
    rejectedSurveyedToken("SectionNumberWithAHexPrefixOnly", "0x 20 100 20 5"),
    // Cut after 32 digits, the token is still too large.
    rejectedSurveyedToken("SectionNumberOf100Digits", std::string(100, '9') + " 20 100 20 5"),
    rejectedSurveyedToken("XWithADecimalComma", "2 20,5 100 20 5"),
    rejectedSurveyedToken("YWithAnExponentLetterOnly", "2 20 1e 20 5"),
    rejectedSurveyedToken("StationWithTwoPoints", "2 20 100 1.2.3 5"),
    rejectedSurveyedToken("ElevationAsAWord", "2 20 100 20 inf"),
    BadInputCase("DemElevationALoneMinus")
        .demFile(pointFile(with(DemRecords, 2, "2 20 100 20 -")))
        .stops("FileError", "Invalid numeric input.", 0)
        .sameAsGoodRun({SurveyedDensified})
        .leavesUnfinished(DemDensified, 21),
    // The trap handler too writes out what the unfinished file buffers.
    BadInputCase("ElevationBeyondTheDoubleRange")
        .surveyedFile(pointFile(with(SurveyedRecords, 2, "2 20 100 20 1e700")))
        .stops("Overflow", "Floating point overflow.", 0)
        .leavesUnfinished(SurveyedDensified, 21),
    BadInputCase("PlanDistanceOverflowsInTheAlignment")
        .demFile(pointFile(
            withSection1(DemRecords, {"1 1e200 0 0 5", "1 1e200 0 10 3", "1 1e200 0 20 5"})))
        .stops("Overflow", "Floating point overflow.", 3)
        .sameAsGoodRun({SurveyedDensified}),
    // Section 2 lies along y at x = 1e200: its own distances are small, its
    // thalweg is 1e200 away from that of section 1.
    BadInputCase("PlanDistanceOverflowsInTheThalwegFile")
        .surveyedFile(pointFile(
            withSection2(SurveyedRecords, {"2 1e200 0 0 5", "2 1e200 10 10 0", "2 1e200 20 20 5"})))
        .demFile(pointFile(
            withSection2(DemRecords, {"2 1e200 0 0 5", "2 1e200 10 10 2", "2 1e200 20 20 5"})))
        .stops("Overflow", "Floating point overflow.", 6)
        .sameAsGoodRun({CorrectionsList})
        .leavesUnfinished(ThalwegFile, 1),
    BadInputCase("AreaOverflowsInTheDemAnalysis")
        .demFile(pointFile(
            withSection1(DemRecords, {"1 0 0 0 1e200", "1 10 0 1e200 0", "1 20 0 2e200 1e200"})))
        .stops("Overflow", "Floating point overflow.", 3)
        .sameAsGoodRun({SurveyedDensified}),
    BadInputCase("SectionNumberAboveTheCapacity")
        .surveyedFile(pointFile(withSection2(
            SurveyedRecords, {"2001 0 100 0 5", "2001 10 100 10 0", "2001 20 100 20 5"})))
        .stops("DataError", "Section number 2001 is outside 1..2000.", 3)
        .sameAsGoodRun({DemDensified}),
    BadInputCase("NegativeSectionNumber")
        .surveyedFile(pointFile(with(SurveyedRecords, 5, "-1 20 0 20 5")))
        .stops("DataError", "Section number -1 is outside 1..2000.", 3)
        .sameAsGoodRun({DemDensified}),
    // 501 input points give 10001 densified ones; 500 give 9981, which fit.
    BadInputCase("SectionOverTheCapacity")
        .surveyedFile(surveyedWithSectionOf(501))
        .stops("DataError", "Section 1 has more than 10000 points.", 3)
        .sameAsGoodRun({DemDensified}),
    BadInputCase("SectionAtTheCapacity")
        .surveyedFile(surveyedWithSectionOf(500))
        .sameAsGoodRun({DemDensified}),
    // Section 3 has no DEM section, so no wet width, and both of its areas are 0.
    BadInputCase("MoreSurveyedSectionsThanDemSections")
        .surveyedFile(pointFile({"3 0 200 0 5", "3 20 200 20 5", SurveyedRecords[0],
                                 SurveyedRecords[1], SurveyedRecords[2], SurveyedRecords[3],
                                 SurveyedRecords[4], SurveyedRecords[5]}))
        .stops("InvalidOperation", "Invalid floating point operation.", 4)
        .sameAsGoodRun({DemDensified})
        .leavesUnfinished(CorrectionsList, 3),
    BadInputCase("RandomBytes")
        .surveyedFile(randomBytes(4096))
        .stops("FileError", "Invalid numeric input.", 0),
    // A NUL byte is a separator like a blank between numbers, and header text elsewhere.
    BadInputCase("NulBytes")
        .surveyedFile(
            pointFile(with(with(SurveyedRecords, 0, "2" + Nul + "0" + Nul + Nul + "100 0 5"), 4,
                           "1\t10" + Nul + "0 10" + Nul + "1"),
                      "CS" + Nul + "X Y Station Z"))
        .sameAsGoodRun({DemDensified, CorrectionsList, OffsetCsv, ThalwegFile})
        .begins(SurveyedDensified, "CS" + Nul + "X Y Station Z\r\n  2     0.000"),
    BadInputCase("VeryLongLines")
        .surveyedFile(pointFile(SurveyedRecords, LongLine))
        .demFile(pointFile(with(DemRecords, 1, DemRecords[1] + " " + LongLine)))
        .sameAsGoodRun({DemDensified, CorrectionsList, OffsetCsv, ThalwegFile})
        .begins(SurveyedDensified, LongLine + "\r\n  2     0.000"),
};

struct GoodRun {
    std::string console;
    std::map<std::string, std::string> files;
};

ProgramResult runOn(const TempFolder& folder, const std::string& surveyed, const std::string& dem,
                    const ThreadSetting& setting) {
    folder.write("Trelvane.txt", runConfig("", "", "s.txt", "d.txt"));
    folder.write("s.txt", surveyed);
    folder.write("d.txt", dem);
    RunOptions options;
    options.environment = setting.environment;
    return runTrelvane(folder, options);
}

const GoodRun& goodRun() {
    static const GoodRun run = [] {
        TempFolder folder;
        ProgramResult result = runOn(folder, Surveyed, Dem, testing::threadSettings().front());
        EXPECT_EQ(0, result.exitStatus) << result.standardError;
        GoodRun good{result.standardOutput, {}};
        for (const char* name :
             {SurveyedDensified, DemDensified, CorrectionsList, OffsetCsv, ThalwegFile}) {
            good.files[name] = folder.read(name);
        }
        return good;
    }();
    return run;
}

std::string firstLines(const std::string& text, int lines) {
    std::size_t end = 0;
    for (int i = 0; i < lines && end != std::string::npos; ++i) {
        end = text.find('\n', end);
        if (end != std::string::npos) ++end;
    }
    return text.substr(0, end);
}

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

class BadInputTest : public ::testing::TestWithParam<std::tuple<BadInputCase, ThreadSetting>> {};

TEST_P(BadInputTest, StopsWithItsReportOrGivesThePlainResults) {
    const BadInputCase& c = std::get<0>(GetParam());
    const GoodRun& good = goodRun();
    TempFolder folder;
    ProgramResult result = runOn(folder, c.surveyed, c.dem, std::get<1>(GetParam()));

    if (c.kind.empty()) {
        EXPECT_EQ("", result.standardError);
        EXPECT_EQ(0, result.exitStatus);
    } else {
        EXPECT_EQ(1, result.exitStatus);  // a report, not a crash
        std::size_t lineEnd = result.standardError.find("\r\n");
        ASSERT_NE(std::string::npos, lineEnd) << result.standardError;
        EXPECT_TRUE(testing::isReportLineOne(result.standardError.substr(0, lineEnd), c.kind))
            << result.standardError;
        EXPECT_EQ(c.message + "\r\n\r\n", result.standardError.substr(lineEnd + 2));
    }
    EXPECT_EQ(firstLines(good.console, c.consoleLines), result.standardOutput);
    for (const std::string& name : c.asInGoodRun) {
        EXPECT_TRUE(good.files.at(name) == folder.read(name)) << name << " differs";
    }
    if (!c.unfinished.empty()) {
        EXPECT_EQ(firstLines(good.files.at(c.unfinished), c.unfinishedLines),
                  folder.read(c.unfinished));
    }
    if (!c.startsWithFile.empty()) {
        EXPECT_TRUE(folder.read(c.startsWithFile).starts_with(c.startsWith)) << c.startsWithFile;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Run, BadInputTest,
    ::testing::Combine(::testing::ValuesIn(BadInputCases),
                       ::testing::ValuesIn(testing::threadSettings())),
    [](const ::testing::TestParamInfo<std::tuple<BadInputCase, ThreadSetting>>& test) {
        return std::get<0>(test.param).name + "_" + std::get<1>(test.param).name;
    });

}  // namespace
}  // namespace trelvane
