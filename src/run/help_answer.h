// The run reads no command line: `trelvane --help` and `trelvane --version`,
// each alone, are the only arguments it answers, and anything else leaves
// the run as it is.
//
//   answerHelpOrVersion({"trelvane", "--version"}) prints "trelvane 1.0.0" and gives 0;
//   answerHelpOrVersion({"trelvane", "out/"}) prints nothing and gives no status.
#pragma once

#include <optional>

namespace trelvane {

// The exit status after printing the help or the version on standard
// output, none when the arguments are anything else.
std::optional<int> answerHelpOrVersion(int argc, const char* const* argv);

}  // namespace trelvane
