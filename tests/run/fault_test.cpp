// Real faults of the file system and the process, made for the built program:
// each case stops the run with the file error report, after exactly the
// console lines and the files that come before the fault. Every file that the
// run closed before the fault must be byte for byte what a complete run of the
// same input writes. Every case runs with each thread setting, and gives the
// same results with each.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "support/immutable_file.h"
#include "support/program_run.h"
#include "support/thread_settings.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::crlfLines;
using testing::ProgramResult;
using testing::runConfig;
using testing::RunOptions;
using testing::TempFolder;
using testing::ThreadSetting;

const std::string Surveyed =
    crlfLines({"CS X Y Station Z", "2 0 100 0 5", "2 10 100 10 0", "2 20 100 20 5", "1 0 0 0 5",
               "1 10 0 10 1", "1 20 0 20 5"});
const std::string Dem = crlfLines({"CS X Y Station Z", "2 0 100 0 5", "2 10 100 10 2",
                                   "2 20 100 20 5", "1 0 0 0 5", "1 10 0 10 3", "1 20 0 20 5"});

// The output files in the order in which the run writes them.
const std::vector<std::string> Outputs = {"out/SURVEYED_interpolated.out",
                                          "out/DEM_interpolated.out", "out/list_of_corrections.out",
                                          "out/offset.csv", "out/thalweg.out"};

void writeInputs(const TempFolder& folder) {
    folder.write("Trelvane.txt", runConfig("in/", "out/", "s.txt", "d.txt"));
    folder.write("in/s.txt", Surveyed);
    folder.write("in/d.txt", Dem);
    fs::create_directory(folder.path() / "out");
}

struct CompleteRun {
    std::vector<std::string> consoleLines;
    std::map<std::string, std::string> files;
};

const CompleteRun& completeRun() {
    static const CompleteRun run = [] {
        TempFolder folder;
        writeInputs(folder);
        RunOptions sequential;
        sequential.environment = {{"TRELVANE_THREADS", "1"}};
        ProgramResult result = runTrelvane(folder, sequential);
        EXPECT_EQ(0, result.exitStatus) << result.standardError;
        CompleteRun complete;
        std::string out = result.standardOutput;
        for (std::size_t end; (end = out.find("\r\n")) != std::string::npos;
             out.erase(0, end + 2)) {
            complete.consoleLines.push_back(out.substr(0, end));
        }
        for (const std::string& name : Outputs) complete.files[name] = folder.read(name);
        return complete;
    }();
    return run;
}

// A file that may not be written, also for root, whom permission bits do not
// stop: the immutable attribute refuses every opening for writing. The
// attribute is taken off again before the folder is removed.
class ReadOnlyFiles {
  public:
    ~ReadOnlyFiles() {
        for (const fs::path& path : immutable_) testing::setImmutable(path, false);
    }
    // Empty when the file is read-only now, else why it could not be made so.
    std::string make(const fs::path& path) {
        if (::geteuid() != 0) {
            fs::permissions(path,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            return "";
        }
        if (!testing::setImmutable(path, true)) {
            return "running as root, and this file system has no immutable attribute: "
                   "no way to make a file that root may not write";
        }
        immutable_.push_back(path);
        return "";
    }

  private:
    std::vector<fs::path> immutable_;
};

struct Fault {
    const TempFolder& folder;
    ReadOnlyFiles& readOnly;
    RunOptions& options;
};

struct FaultCase {
    const char* name;
    // Makes the fault in a folder with the complete run's inputs; gives the
    // reason when it cannot be made here.
    std::function<std::string(Fault&)> make;
    const char* message;  // line 2 of the report
    int consoleLines;     // the first lines of the complete run that are shown
    int completeOutputs;  // the first outputs, closed before the fault
    // The fault sits on the next output (a link to /dev/full, a read-only
    // file); every later output, and else that one too, is never created.
    bool faultOnNextOutput;
};

std::string diskFull(Fault& f, const std::string& name) {
    fs::create_symlink("/dev/full", f.folder.path() / name);
    return "";
}

std::string readOnlyFile(Fault& f, const std::string& name) {
    f.folder.write(name, "earlier contents\r\n");
    return f.readOnly.make(f.folder.path() / name);
}

std::string replaceByFolder(Fault& f, const std::string& name) {
    fs::remove(f.folder.path() / name);
    fs::create_directory(f.folder.path() / name);
    return "";
}

std::string configuration(Fault& f, const std::string& bytes) {
    f.folder.write("Trelvane.txt", bytes);
    return "";
}

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

// "./" repeated keeps a path's meaning and makes it long: 127 of them and
// "in/" put 257 characters before the file name.
const std::string LongInputPrefix = repeated("./", 127) + "in/";

const FaultCase FaultCases[] = {
    {"DiskFullOnSurveyedDensifiedFile", [](Fault& f) { return diskFull(f, Outputs[0]); },
     "Disk full.", 0, 0, true},
    {"DiskFullOnDemDensifiedFile", [](Fault& f) { return diskFull(f, Outputs[1]); }, "Disk full.",
     0, 1, true},
    {"DiskFullOnCorrectionsList", [](Fault& f) { return diskFull(f, Outputs[2]); }, "Disk full.", 4,
     2, true},
    {"DiskFullOnOffsetCsv", [](Fault& f) { return diskFull(f, Outputs[3]); }, "Disk full.", 5, 3,
     true},
    {"DiskFullOnThalwegFile", [](Fault& f) { return diskFull(f, Outputs[4]); }, "Disk full.", 6, 4,
     true},
    {"DiskFullOnTheConsole",
     [](Fault& f) {
         f.options.standardOutputPath = "/dev/full";
         return std::string();
     },
     "Disk full.", 0, 2, false},
    {"ReadOnlySurveyedDensifiedFile", [](Fault& f) { return readOnlyFile(f, Outputs[0]); },
     "File access denied.", 0, 0, true},
    {"ReadOnlyDemDensifiedFile", [](Fault& f) { return readOnlyFile(f, Outputs[1]); },
     "File access denied.", 0, 1, true},
    {"ReadOnlyCorrectionsList", [](Fault& f) { return readOnlyFile(f, Outputs[2]); },
     "File access denied.", 4, 2, true},
    {"ReadOnlyOffsetCsv", [](Fault& f) { return readOnlyFile(f, Outputs[3]); },
     "File access denied.", 5, 3, true},
    // Created before its console line, so that line is not shown.
    {"ReadOnlyThalwegFile", [](Fault& f) { return readOnlyFile(f, Outputs[4]); },
     "File access denied.", 5, 4, true},
    {"OutputPrefixNamesAMissingFolder",
     [](Fault& f) { return configuration(f, runConfig("in/", "missing/", "s.txt", "d.txt")); },
     "Invalid filename.", 0, 0, false},
    {"SurveyedInputIsAFolder", [](Fault& f) { return replaceByFolder(f, "in/s.txt"); },
     "File access denied.", 0, 0, false},
    {"DemInputIsAFolder", [](Fault& f) { return replaceByFolder(f, "in/d.txt"); },
     "File access denied.", 0, 1, false},
    {"ConfigurationIsAFolder", [](Fault& f) { return replaceByFolder(f, "Trelvane.txt"); },
     "File access denied.", 0, 0, false},
    // Standard input, output and error, the input file and its densified file.
    {"FourOpenFilesStopTheDensifier",
     [](Fault& f) {
         f.options.openFileLimit = 4;
         return std::string();
     },
     "Too many open files.", 0, 0, false},
    // The two densified files stay open from before the first pause.
    {"FiveOpenFilesStopTheCorrectionsList",
     [](Fault& f) {
         f.options.openFileLimit = 5;
         return std::string();
     },
     "Too many open files.", 4, 2, false},
    {"OutputPathOver259Characters",
     [](Fault& f) {
         return configuration(f, runConfig("in/", repeated("./", 120) + "out/", "s.txt", "d.txt"));
     },
     "Invalid filename.", 0, 0, false},
    // The opening is tried with the first 259 characters: they name in/s.txt.
    {"InputPathOver259CharactersCutToAFile",
     [](Fault& f) {
         return configuration(f,
                              runConfig(repeated("./", 125) + "in//", "out/", "s.txt~~~", "d.txt"));
     },
     "Invalid filename.", 0, 0, false},
    // Cut to 259 characters, the path names a missing file in a folder that exists.
    {"InputPathOver259CharactersCutToNoFile",
     [](Fault& f) {
         return configuration(f, runConfig(LongInputPrefix, "out/", "s.txt", "d.txt"));
     },
     "File not found.", 0, 0, false},
    {"NulByteInTheOutputPrefix",
     [](Fault& f) {
         return configuration(f, runConfig("in/", std::string("out/\0/", 6), "s.txt", "d.txt"));
     },
     "Invalid filename.", 0, 0, false},
    // The run stops at the second reading, after the corrections list.
    {"ConfigurationRemovedAtTheFirstPause",
     [](Fault& f) {
         f.options.commandAtFirstPause = "rm Trelvane.txt";
         return std::string();
     },
     "File not found.", 4, 3, false},
    {"ConfigurationMadeAFolderAtTheFirstPause",
     [](Fault& f) {
         f.options.commandAtFirstPause = "rm Trelvane.txt && mkdir Trelvane.txt";
         return std::string();
     },
     "File access denied.", 4, 3, false},
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultTest : public ::testing::TestWithParam<std::tuple<FaultCase, ThreadSetting>> {};

TEST_P(FaultTest, StopsWithTheReportAndKeepsTheClosedFiles) {
    const FaultCase& c = std::get<0>(GetParam());
    const CompleteRun& complete = completeRun();
    TempFolder folder;
    ReadOnlyFiles readOnly;  // released before the folder
    writeInputs(folder);
    RunOptions options;
    options.environment = std::get<1>(GetParam()).environment;
    Fault fault{folder, readOnly, options};
    std::string impossible = c.make(fault);
    if (!impossible.empty()) GTEST_SKIP() << impossible;
    std::vector<std::string> before = folder.files();

    ProgramResult result = runTrelvane(folder, options);

    EXPECT_EQ(1, result.exitStatus);
    std::size_t lineEnd = result.standardError.find("\r\n");
    ASSERT_NE(std::string::npos, lineEnd) << result.standardError;
    EXPECT_TRUE(testing::isReportLineOne(result.standardError.substr(0, lineEnd), "FileError"))
        << result.standardError;
    EXPECT_EQ(std::string(c.message) + "\r\n\r\n", result.standardError.substr(lineEnd + 2));
    std::vector<std::string> shown(complete.consoleLines.begin(),
                                   complete.consoleLines.begin() + c.consoleLines);
    EXPECT_EQ(crlfLines(shown), result.standardOutput);

    std::vector<std::string> known = before;
    for (int i = 0; i < static_cast<int>(Outputs.size()); ++i) {
        const std::string& name = Outputs[static_cast<std::size_t>(i)];
        if (i < c.completeOutputs) {
            EXPECT_EQ(complete.files.at(name), folder.read(name)) << name;
            known.push_back(name);
        } else if (i > c.completeOutputs || !c.faultOnNextOutput) {
            EXPECT_FALSE(folder.exists(name)) << name;
        }
    }
    // Nothing else was created, such as a file at a cut path.
    for (const std::string& name : folder.files()) {
        EXPECT_NE(known.end(), std::find(known.begin(), known.end(), name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Run, FaultTest,
    ::testing::Combine(::testing::ValuesIn(FaultCases),
                       ::testing::ValuesIn(testing::threadSettings())),
    [](const ::testing::TestParamInfo<std::tuple<FaultCase, ThreadSetting>>& test) {
        return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
    });

}  // namespace
}  // namespace trelvane
