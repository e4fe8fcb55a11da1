// A run never writes over a file that it reads: an output whose path names
// "Trelvane.txt", an input point file or a densified file still to be read
// back (by its own name, or through a symbolic or hard link) stops the run at
// that output's creation with the file error report. Nothing is created or
// emptied there, the inputs keep every byte, and the outputs closed before
// are those of a complete run. Inputs smaller and larger than the text
// files' buffer (1 MiB): a larger one is not read whole before the output is
// created.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>

#include "support/program_run.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::crlfLines;
using testing::ProgramResult;
using testing::runConfig;
using testing::TempFolder;

// The output files in the order in which the run writes them, and how many
// console lines of a complete run are shown before each one is created.
const std::string OutputNames[] = {"SURVEYED_interpolated.out", "DEM_interpolated.out",
                                   "list_of_corrections.out", "offset.csv", "thalweg.out"};
constexpr int OutputCount = 5;
constexpr int ConsoleLinesBefore[] = {0, 0, 4, 5, 5};

struct Inputs {
    std::string surveyed;
    std::string dem;
};

const Inputs& smallInputs() {
    static const Inputs inputs{
        crlfLines({"CS X Y Station Z", "2 0 100 0 5", "2 10 100 10 0", "2 20 100 20 5", "1 0 0 0 5",
                   "1 10 0 10 1", "1 20 0 20 5"}),
        crlfLines({"CS X Y Station Z", "2 0 100 0 5", "2 10 100 10 2", "2 20 100 20 5", "1 0 0 0 5",
                   "1 10 0 10 3", "1 20 0 20 5"})};
    return inputs;
}

// 56 V-shaped sections of 120 points, each record with a remark column that
// the run skips: 1.2 MB per file, 6 MB per densified file.
std::string largePointFile(double depth) {
    const std::string remark(150, 'r');
    std::string text = "CS X Y Station Z Remark\r\n";
    char line[128];
    for (int section = 56; section >= 1; --section) {
        for (int i = 0; i < 120; ++i) {
            double z = 2.0 + (i < 60 ? 60 - i : i - 59) * 0.05 - (i > 0 && i < 119 ? depth : 0.0);
            std::snprintf(line, sizeof line, "%d %d.000 %d.000 %d.000 %.3f ", section, i,
                          100 * section, i, z);
            text += line + remark + "\r\n";
        }
    }
    return text;
}

const Inputs& largeInputs() {
    static const Inputs inputs{largePointFile(0.5), largePointFile(0.0)};
    EXPECT_LT(std::size_t{1} << 20, inputs.surveyed.size());
    return inputs;
}

enum class Size { small, large };

const Inputs& inputsOf(Size size) {
    return size == Size::small ? smallInputs() : largeInputs();
}

// The outputs of a complete run of the inputs, by output name.
std::map<std::string, std::string> completeOutputs(Size size) {
    TempFolder folder;
    folder.write("Trelvane.txt", runConfig("in/", "out/", "s.txt", "d.txt"));
    folder.write("in/s.txt", inputsOf(size).surveyed);
    folder.write("in/d.txt", inputsOf(size).dem);
    fs::create_directory(folder.path() / "out");
    ProgramResult result = runTrelvane(folder);
    EXPECT_EQ(0, result.exitStatus) << result.standardError;
    std::map<std::string, std::string> files;
    for (const std::string& name : OutputNames) files[name] = folder.read("out/" + name);
    return files;
}

const std::map<std::string, std::string>& completeRun(Size size) {
    static const std::map<std::string, std::string> small = completeOutputs(Size::small);
    if (size == Size::small) return small;
    static const std::map<std::string, std::string> large = completeOutputs(Size::large);
    return large;
}

enum class Link { none, symbolic, hard, hardToPreviousOutput };

struct Case {
    std::string name;
    std::string inputPrefix;
    std::string outputPrefix;
    std::string surveyedName;
    std::string demName;
    int refused;         // the output that is refused, by its index in OutputNames
    Link link;           // how that output's path is made a link, if it is one
    std::string target;  // the link's target, relative to the folder
};

// The surveyed or DEM input named like a densified file, with one prefix for
// both, as when a densified file of an earlier run is fed back in.
std::vector<Case> inputsNamedLikeOutputs() {
    return {
        {"SurveyedInputNamedSurveyedDensified", "run/", "run/", OutputNames[0], "d.txt", 0,
         Link::none, ""},
        {"SurveyedInputNamedDemDensified", "run/", "run/", OutputNames[1], "d.txt", 1, Link::none,
         ""},
        {"DemInputNamedSurveyedDensified", "run/", "run/", "s.txt", OutputNames[0], 0, Link::none,
         ""},
        {"DemInputNamedDemDensified", "run/", "run/", "s.txt", OutputNames[1], 1, Link::none, ""},
        {"BothEmptyPrefixesSurveyedInputNamedSurveyedDensified", "", "", OutputNames[0], "d.txt", 0,
         Link::none, ""},
    };
}

std::vector<Case> outputsLinkedToInputs() {
    const char* outputWords[] = {"SurveyedDensified", "DemDensified", "CorrectionsList",
                                 "OffsetCsv", "ThalwegFile"};
    const std::pair<const char*, std::string> targets[] = {
        {"SurveyedInput", "in/s.txt"}, {"DemInput", "in/d.txt"}, {"Configuration", "Trelvane.txt"}};
    std::vector<Case> cases;
    for (int output = 0; output < OutputCount; ++output) {
        for (const auto& [targetWord, target] : targets) {
            for (Link link : {Link::symbolic, Link::hard}) {
                std::string name = std::string(outputWords[output]) +
                                   (link == Link::symbolic ? "SymbolicLinkTo" : "HardLinkTo") +
                                   targetWord;
                cases.push_back({name, "in/", "out/", "s.txt", "d.txt", output, link, target});
            }
        }
    }
    return cases;
}

// A densified file is an input of every later output: the run reads it back
// and holds it open to the end. A hard link to it must exist before the run,
// as a densified file of an earlier run that this one writes anew.
std::vector<Case> outputsLinkedToDensifiedFiles() {
    return {
        {"DemDensifiedSymbolicLinkToSurveyedDensified", "in/", "out/", "s.txt", "d.txt", 1,
         Link::symbolic, "out/" + OutputNames[0]},
        {"DemDensifiedHardLinkToSurveyedDensified", "in/", "out/", "s.txt", "d.txt", 1,
         Link::hardToPreviousOutput, "out/" + OutputNames[0]},
        {"CorrectionsListSymbolicLinkToSurveyedDensified", "in/", "out/", "s.txt", "d.txt", 2,
         Link::symbolic, "out/" + OutputNames[0]},
        {"ThalwegFileHardLinkToDemDensified", "in/", "out/", "s.txt", "d.txt", 4,
         Link::hardToPreviousOutput, "out/" + OutputNames[1]},
    };
}

std::vector<Case> allCases() {
    std::vector<Case> cases = inputsNamedLikeOutputs();
    for (auto more : {outputsLinkedToInputs(), outputsLinkedToDensifiedFiles()}) {
        cases.insert(cases.end(), more.begin(), more.end());
    }
    return cases;
}

void makeLink(const TempFolder& folder, const Case& c) {
    fs::path link = folder.path() / (c.outputPrefix + OutputNames[c.refused]);
    fs::path target = folder.path() / c.target;
    switch (c.link) {
        case Link::none:
            return;
        case Link::symbolic:
            fs::create_symlink(fs::relative(target, link.parent_path()), link);
            return;
        case Link::hardToPreviousOutput:
            folder.write(c.target, "densified file of an earlier run\r\n");
            [[fallthrough]];
        case Link::hard:
            fs::create_hard_link(target, link);
            return;
    }
}

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class OutputOverInput : public ::testing::TestWithParam<std::tuple<Case, Size>> {};

TEST_P(OutputOverInput, StopsAtThatOutputAndKeepsEveryInput) {
    const auto& [c, size] = GetParam();
    const std::map<std::string, std::string>& complete = completeRun(size);
    TempFolder folder;
    const std::string surveyedPath = c.inputPrefix + c.surveyedName;
    const std::string demPath = c.inputPrefix + c.demName;
    const std::string config = runConfig(c.inputPrefix, c.outputPrefix, c.surveyedName, c.demName);
    folder.write("Trelvane.txt", config);
    folder.write(surveyedPath, inputsOf(size).surveyed);
    folder.write(demPath, inputsOf(size).dem);
    fs::create_directories(folder.path() / c.outputPrefix);
    makeLink(folder, c);

    // A densifier that read its own output would grow it without end.
    testing::RunOptions options;
    options.fileSizeLimit = 64 << 20;
    ProgramResult result = runTrelvane(folder, options);

    EXPECT_EQ(1, result.exitStatus);
    std::size_t lineEnd = result.standardError.find("\r\n");
    ASSERT_NE(std::string::npos, lineEnd) << result.standardError;
    EXPECT_TRUE(testing::isReportLineOne(result.standardError.substr(0, lineEnd), "FileError"))
        << result.standardError;
    EXPECT_EQ("Output file " + c.outputPrefix + OutputNames[c.refused] +
                  " is also an input of this run.\r\n\r\n",
              result.standardError.substr(lineEnd + 2));
    std::string console = testing::completeRunConsole(surveyedPath, demPath, c.outputPrefix);
    std::size_t shown = 0;
    for (int line = 0; line < ConsoleLinesBefore[c.refused]; ++line) {
        shown = console.find("\r\n", shown) + 2;
    }
    EXPECT_EQ(console.substr(0, shown), result.standardOutput);

    EXPECT_EQ(config, folder.read("Trelvane.txt"));
    EXPECT_EQ(inputsOf(size).surveyed, folder.read(surveyedPath));
    EXPECT_EQ(inputsOf(size).dem, folder.read(demPath));
    for (int i = 0; i < OutputCount; ++i) {
        const std::string& name = OutputNames[i];
        std::string path = c.outputPrefix + name;
        if (i < c.refused) {
            EXPECT_EQ(complete.at(name), folder.read(path)) << path;
        } else if (i > c.refused) {
            EXPECT_FALSE(folder.exists(path)) << path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Run, OutputOverInput,
                         ::testing::Combine(::testing::ValuesIn(allCases()),
                                            ::testing::Values(Size::small, Size::large)),
                         [](const ::testing::TestParamInfo<std::tuple<Case, Size>>& test) {
                             return std::get<0>(test.param).name +
                                    (std::get<1>(test.param) == Size::small ? "Small" : "Large");
                         });

// The guard looks at files, not at names: a rerun over the outputs of an
// earlier run, every one of them there before it is created, is no refusal.
TEST(OutputOverInputRerun, WritesOverItsOwnEarlierOutputs) {
    TempFolder folder;
    folder.write("Trelvane.txt", runConfig("", "", "s.txt", "d.txt"));
    folder.write("s.txt", smallInputs().surveyed);
    folder.write("d.txt", smallInputs().dem);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ProgramResult result = runTrelvane(folder);
        EXPECT_EQ(0, result.exitStatus) << result.standardError;
        for (const std::string& name : OutputNames) {
            EXPECT_EQ(completeRun(Size::small).at(name), folder.read(name)) << name;
        }
    }
}

}  // namespace
}  // namespace trelvane
