/*
 * Answers the two informational arguments before the run starts. The result tells the caller
 * whether to stop: a status means that the answer was given, no status means that the run should
 * go ahead.
 */
#include "run/help_answer.h"

#include <cstdio>
#include <cstring>

namespace trelvane {

namespace {

// The output names here repeat those set in RunFiles, so a renamed file must be changed in both
// places.
constexpr const char* HelpText =
    "Usage: trelvane   (in the folder of a run; it reads no arguments)\n"
    "\n"
    "Works out, for every river cross-section, the offset between a surveyed profile and a\n"
    "DEM profile of it: the mean depth by which the DEM ground stands above the surveyed\n"
    "ground over the DEM's wet part. It reads Trelvane.txt in the working directory, four\n"
    "lines taken exactly as written:\n"
    "  1  input prefix, put in front of both input file names\n"
    "  2  output prefix, put in front of every output file name (a folder ends with /)\n"
    "  3  surveyed point file name\n"
    "  4  DEM point file name\n"
    "and writes under the output prefix the densified profiles SURVEYED_interpolated.out and\n"
    "DEM_interpolated.out, list_of_corrections.out, offset.csv and thalweg.out. It waits for\n"
    "Enter twice; with standard input at its end it runs unattended:\n"
    "  trelvane </dev/null\n"
    "\n"
    "  --help      print this text and exit\n"
    "  --version   print the program's version and exit\n";

}  // namespace

std::optional<int> answerHelpOrVersion(int argc, const char* const* argv) {
    // argc counts the program's name, so 2 means exactly one argument; "--help" followed by
    // another word is not answered.
    if (argc != 2) return std::nullopt;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(HelpText, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::fputs("trelvane " TRELVANE_VERSION "\n", stdout);
    } else {
        return std::nullopt;
    }
    // The flush brings out a failed write while the exit status can still show it as 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace trelvane
