// Runs the built programs for real, each in a folder of its own (usually a
// fresh temporary one), with both outputs captured.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace trelvane::testing {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Every regular file below the folder, by relative path.
    std::vector<std::string> files() const;

  private:
    std::filesystem::path path_;
};

struct ProgramResult {
    int exitStatus = -1;  // 128 + the signal when one ended it, -2 after the time limit
    std::string standardOutput;
    std::string standardError;
};

struct RunOptions {
    std::string standardInput;
    int openFileLimit = 0;  // 0: unchanged
    // Bytes that a file may grow to (0: unchanged); a write beyond them fails
    // with "I/O error 27" (EFBIG), so that a file fills up in the middle and
    // a run that goes wrong cannot fill the disk.
    long long fileSizeLimit = 0;
    // Run between the start and reading standard input: given the folder,
    // called once the program shows "Press a key to continue...".
    std::string commandAtFirstPause;
    // When set, standard output goes to this path (say "/dev/full") instead
    // of being captured.
    std::string standardOutputPath;
    // Environment variables set for the program alone, say
    // {"TRELVANE_THREADS", "4"}.
    std::map<std::string, std::string> environment;
    // Command-line arguments after the program's name (the run reads none).
    std::vector<std::string> arguments;
    // After this long the program is killed, with every process it started.
    int timeLimitSeconds = 300;
    // When set, `signal` goes to the program once its standard output holds
    // this text.
    std::string signalAtOutput;
    int signal = 0;
};

// Runs the program (a path, or a name found on PATH) in the folder, in a
// process group of its own and with the standard descriptors alone, and
// captures its output, error output and exit status.
ProgramResult runProgram(const std::string& program, const std::filesystem::path& folder,
                         const RunOptions& options = {});

// trelvane in the folder.
ProgramResult runTrelvane(const TempFolder& folder, const RunOptions& options = {});

// argv[0] the program, the rest its arguments, standard input empty.
//   runCommand({TRELVANE_REPORT_BINARY, "--crs", "EPSG:2193"}, folder.path())
ProgramResult runCommand(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                         int timeLimitSeconds = 60);

// Lines joined with CR LF, each one ended by it.
std::string crlfLines(const std::vector<std::string>& lines);

// Whether the line is line 1 of an error report of the given kind:
// "Exception <kind> in module trelvane at <16 digits 0-9, A-F>."
bool isReportLineOne(const std::string& line, const std::string& kind);

// The console output of a complete run with these input paths and output prefix.
std::string completeRunConsole(const std::string& surveyedPath, const std::string& demPath,
                               const std::string& outputPrefix);

// A configuration of the four values, each line ended by CR LF.
std::string runConfig(const std::string& inputPrefix, const std::string& outputPrefix,
                      const std::string& surveyed, const std::string& dem);

}  // namespace trelvane::testing
