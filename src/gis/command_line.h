// The command-line pieces that every GIS program shares (CLI11): its
// --version, number options that say what is wrong with a value, and one
// parse that names an unknown option first, with the nearest known one.
//
//   trelvane-prepare --servey xs.gpkg --dem dem.tif
//   trelvane-prepare: unknown option --servey; did you mean --survey?
//   Run with --help for the options.
//
//   trelvane-prepare ... --spacing 0,5
//   trelvane-prepare: --spacing: 0,5 is not a number; use a point (0.5)
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace trelvane::gis {

// "--version" prints "<program> <the project's version>" and exits 0.
void addVersionFlag(CLI::App& app, const std::string& program);

enum class NumberRange { positive, zeroOrMore };

// A value that reads whole as a finite number in the range: "0.5" passes;
// "0,5" gives "0,5 is not a number; use a point (0.5)", "abc" gives
// "abc is not a number", "-1" gives "-1 is not above 0".
CLI::Validator numberIn(NumberRange range);

// A whole number of 1 or more: "2" passes, "x" gives "x is not a whole number",
// "0" gives "0 is not 1 or more".
CLI::Validator countFrom1();

// The nearest long option of the app to an unknown one, by edit distance,
// when it is near enough to be a slip of the keys: "--servey" gives
// "--survey", "--zzz" none.
std::optional<std::string> nearestOption(const CLI::App& app, const std::string& unknown);

// Parses the command line. Gives nothing when the program is to go on, and
// otherwise its exit status: 0 after --help or --version (printed), 2 after
// a usage error (one message on standard error, an unknown option named
// before anything else that is wrong).
std::optional<int> parseCommandLine(CLI::App& app, const std::string& program, int argc,
                                    char** argv);

}  // namespace trelvane::gis
